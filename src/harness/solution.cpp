/*
 * Translates between the text of a solution and its list of steps. parseSolution splits each line
 * into words and accepts it only if all of them fit one form; any other line becomes an error with
 * its file and line number, and parsing goes on, so one pass reports every bad line. stepText
 * writes a step back in a form that parseSolution reads.
 */
#include "harness/solution.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "engine/content/resources.h"
#include "levels/level_file.h"

namespace game {

namespace {

// The whole string must be a number of 1 or more: "12" passes, while "12a", "0" and a value too
// big for an int do not.
bool wholeNumber(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out >= 1;
}

// stof throws when there is no number or it is out of range, and stops at the first foreign
// character, so "3.5x" uses 3 of its 4 characters and is refused.
bool number(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

int sideOf(const std::string& s) { return s == "right" ? 1 : s == "left" ? -1 : 0; }

// Reads "N" or "until X" at w[i...] into the step; false when neither is there.
bool readAmount(const std::vector<std::string>& w, size_t i, SolutionStep& step) {
  // The amount must end the line: "right 5 6" fails both tests.
  if (i + 1 == w.size()) return wholeNumber(w[i], step.frames);
  if (i + 2 == w.size() && w[i] == "until") return step.until = number(w[i + 1], step.x);
  return false;
}

}  // namespace

Solution parseSolution(std::string_view text, const std::string& file) {
  Solution out;
  out.file = file;
  std::istringstream in{std::string(text)};
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream ws(line);
    std::vector<std::string> w;
    for (std::string s; ws >> s;) w.push_back(s);
    if (w.empty()) continue;
    SolutionStep step;
    step.line = n;
    bool good = false;
    const std::string& k = w[0];
    if (k == "right" || k == "left") {
      step.kind = SolutionStep::Kind::Walk;
      step.side = sideOf(k);
      good = readAmount(w, 1, step);
    } else if (k == "jump") {
      step.kind = SolutionStep::Kind::Jump;
      // "jump right until 12.5" gives side 1 and x 12.5 with until set; a bare "jump" has no side
      // or amount to read.
      if (w.size() == 1) good = true;
      else if ((step.side = sideOf(w[1])) != 0) good = readAmount(w, 2, step);
    } else if (k == "tilt") {
      step.kind = SolutionStep::Kind::Tilt;
      step.side = w.size() == 2 ? sideOf(w[1]) : 0;
      good = step.side != 0;
    } else if (k == "settle") {
      step.kind = SolutionStep::Kind::Settle;
      good = w.size() == 1;
    } else if (k == "wait") {
      step.kind = SolutionStep::Kind::Wait;
      good = w.size() == 2 && wholeNumber(w[1], step.frames);
    }
    if (good) out.steps.push_back(step);
    else
      out.errors.push_back(file + ":" + std::to_string(n) + ": cannot read \"" + line.substr(line.find(k)) +
                           "\" (steps: right N, left until X, jump [right|left N|until X], tilt right|left, settle, wait N)");
  }
  return out;
}

// A file that cannot be read gives a Solution with no steps and one error, so callers can treat it
// like a parse failure.
Solution loadSolution(const std::filesystem::path& path) {
  std::string why;
  auto text = engine::Resources::readFile(path, &why, kLevelFileCap);
  if (!text) {
    Solution s;
    s.file = path.string();
    s.errors.push_back(path.string() + ": cannot read the solution file: " + why);
    return s;
  }
  return parseSolution(*text, path.string());
}

std::string stepText(const SolutionStep& s) {
  const char* side = s.side > 0 ? "right" : "left";
  auto amount = [&] {
    if (!s.until) return std::to_string(s.frames);
    char buf[32];
    // %g keeps six significant digits: 12.5 stays as it is, 123.4567 becomes 123.457.
    std::snprintf(buf, sizeof buf, "until %g", s.x);
    return std::string(buf);
  };
  switch (s.kind) {
    case SolutionStep::Kind::Walk: return std::string(side) + " " + amount();
    case SolutionStep::Kind::Jump: return s.side == 0 ? "jump" : "jump " + std::string(side) + " " + amount();
    case SolutionStep::Kind::Tilt: return std::string("tilt ") + side;
    case SolutionStep::Kind::Settle: return "settle";
    case SolutionStep::Kind::Wait: return "wait " + std::to_string(s.frames);
  }
  return "";
}

}  // namespace game
