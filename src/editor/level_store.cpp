/*
 * Keeps levels as text files in a folder, each with an optional solution file under the same level
 * name. A name must pass validName before it becomes a path; reads then go through readChecked,
 * which can move a damaged file out of the way, and writes make the folder first and replace the
 * file atomically. A hash over both texts, held in the solution's first line, ties a solution to
 * its level: editing either text ends the proof, while copying or renaming the pair keeps it.
 * Import accepts a solution either as prefixed lines ahead of the level or as a second file with
 * the same stem, which is how export writes it.
 */
#include "editor/level_store.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/notices.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/files.h"
#include "engine/platform/utf8.h"

namespace game {

namespace fs = std::filesystem;

namespace {

// Part of the stored format: isProven compares these bytes exactly, trailing space included, so
// changing them makes existing solutions count as unproven.
constexpr std::string_view kProvenMark = "# proven ";

// FNV-1a over both texts with a separator that neither can hold: a check that the two still
// belong together, not a defence against someone forging one.
uint64_t fnv1a(std::string_view a, std::string_view b) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](std::string_view s) {
    for (unsigned char c : s) {
      h ^= c;
      h *= 1099511628211ull;
    }
  };
  // The order matters as much as the bytes: level first, then separator, then steps. Without the
  // separator, "ab" with "c" would hash the same as "a" with "bc".
  mix(a);
  // The length is given because a view made from the bare literal would end at the NUL and be
  // empty, mixing in nothing.
  mix(std::string_view("\0", 1));
  mix(b);
  return h;
}

// Callers may pass null when they don't need the reason, so messages go through here and not
// straight to the pointer.
void fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
}

}  // namespace

// The hash as exactly 16 lower-case hex digits, padded with zeros; the 17th byte of the buffer is
// the terminator. The fixed form lets isProven compare strings without parsing a number.
std::string proofHash(std::string_view levelText, std::string_view solutionSteps) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(fnv1a(levelText, solutionSteps)));
  return buf;
}

// The hash covers the steps without the mark line, since that line can't contain a hash of itself.
// Pass bare steps: text that already has a mark would get a second one, and the old mark would
// count as part of the steps.
std::string provenSolution(std::string_view levelText, std::string_view solutionSteps) {
  return std::string(kProvenMark) + proofHash(levelText, solutionSteps) + "\n" + std::string(solutionSteps);
}

// Recomputes the hash from the level and everything after the first newline, so a single changed
// byte in either, even a line ending, makes the answer false. A solution without the mark, or with
// no newline after it, is unproven.
bool isProven(std::string_view levelText, std::string_view solutionText) {
  if (solutionText.substr(0, kProvenMark.size()) != kProvenMark) return false;
  const size_t end = solutionText.find('\n');
  if (end == std::string_view::npos) return false;
  // The subtraction can't wrap: the text begins with the mark, which holds no newline, so the
  // first newline lies at or after its end.
  const std::string_view hash = solutionText.substr(kProvenMark.size(), end - kProvenMark.size());
  return hash == proofHash(levelText, solutionText.substr(end + 1));
}

LevelStore::LevelStore(fs::path folder) : folder_(std::move(folder)) {}

LevelStore LevelStore::inDataFolder() { return LevelStore(engine::DataDir::path() / "levels"); }

// Dots and slashes are refused, so a name can't climb out of the folder or carry an extension of
// its own. The limit of 40 counts bytes, and spaces are allowed inside a name but not at its ends.
bool LevelStore::validName(std::string_view name) {
  if (name.empty() || name.size() > 40 || name.front() == ' ' || name.back() == ' ') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_';
  });
}

bool LevelStore::exists(const std::string& name) const {
  std::error_code ec;
  // The status of the link itself is asked for, so a symbolic link whose target is gone still
  // counts as taking the name. An invalid name gives false, so false alone doesn't mean that the
  // name can be used.
  return validName(name) && fs::exists(fs::symlink_status(levelPath(name), ec));
}

bool LevelStore::ensureFolder(std::string* error) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  // A folder that already exists is no error. The second test catches a path that is taken by
  // something other than a folder.
  if (ec || !fs::is_directory(folder_, ec)) {
    fail(error, "cannot make the folder " + folder_.string() + ": " + (ec ? ec.message() : "it is not a folder"));
    return false;
  }
  return true;
}

// Reads a file of the store; one that is no level text (a link, a FIFO, a device, a file far
// larger than any level, bytes that are not text) is kept aside with a notice, so that the list
// never shows it again and the player learns where it went.
std::optional<std::string> LevelStore::readChecked(const fs::path& file, std::string* error) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(file, ec);
  if (ec || !fs::exists(st)) {
    fail(error, "there is no file " + file.string());
    return std::nullopt;
  }
  std::string why;
  engine::Files::ReadFault fault = engine::Files::ReadFault::None;
  std::optional<std::string> text;
  // Tested before reading, because opening the path would follow the link and read its target.
  if (fs::is_symlink(st)) {
    why = "it is a symbolic link, not a file of its own";
    fault = engine::Files::ReadFault::NotRegular;
  } else {
    text = engine::Files::readCapped(file, kLevelFileCap, why, &fault);
  }
  if (text && (text->find('\0') != std::string::npos || !engine::Utf8::isValid(*text))) {
    why = "it holds bytes that are not text";
    // Reuses the fault of a non-regular file so that the branch below sets this one aside too.
    // Other read faults leave the file where it is, since the file itself may be sound.
    fault = engine::Files::ReadFault::NotRegular;
    text.reset();
  }
  if (text) return text;
  if (fault == engine::Files::ReadFault::NotRegular || fault == engine::Files::ReadFault::TooLarge) {
    std::string asideError;
    if (const auto aside = engine::Files::keepAside(file, &asideError)) {
      engine::Log::error("level file " + file.string() + " is damaged (" + why + "); kept it aside as " + aside->string());
      engine::Notices::post({"level-damaged", "UI_NOTICE_LEVEL_DAMAGED", {aside->string()}});
    } else {
      engine::Log::error("level file " + file.string() + " is damaged (" + why + ") and cannot be kept aside (" + asideError + ")");
      engine::Notices::post({"level-damaged", "UI_NOTICE_LEVEL_UNREADABLE", {file.string()}});
    }
  }
  fail(error, "cannot read " + file.string() + ": " + why);
  return std::nullopt;
}

std::vector<std::string> LevelStore::names() {
  std::vector<std::string> out;
  std::error_code ec;
  // The paths are gathered before any file is read: readChecked may move files, and whether a
  // directory iterator notices changes made during the walk is unspecified. A missing folder sets
  // the error code and gives an empty list.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".lvl") files.push_back(it->path());
  for (const fs::path& f : files) {
    const std::string name = f.stem().string();
    if (!validName(name)) continue;  // not a name the store gives: somebody else's file, left alone
    if (readChecked(f, nullptr)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> LevelStore::read(const std::string& name, std::string* error) {
  if (!validName(name)) {
    fail(error, "\"" + name + "\" is not a level name");
    return std::nullopt;
  }
  return readChecked(levelPath(name), error);
}

// An empty result covers an invalid name, no solution and an unreadable one alike; callers take it
// as having no solution.
std::string LevelStore::solution(const std::string& name) {
  std::error_code ec;
  if (!validName(name) || !fs::exists(fs::symlink_status(solutionPath(name), ec))) return "";
  return readChecked(solutionPath(name), nullptr).value_or("");
}

// Writes the level alone. A marked solution already stored under the name stays, but isProven
// refuses it once the level's text differs.
bool LevelStore::write(const std::string& name, std::string_view text, std::string* error) {
  if (!validName(name)) {
    fail(error, "\"" + name + "\" is not a level name");
    return false;
  }
  return ensureFolder(error) && engine::Files::writeAtomic(levelPath(name), text, error);
}

bool LevelStore::writeSolution(const std::string& name, std::string_view text, std::string* error) {
  if (!validName(name)) {
    fail(error, "\"" + name + "\" is not a level name");
    return false;
  }
  return ensureFolder(error) && engine::Files::writeAtomic(solutionPath(name), text, error);
}

std::string LevelStore::freeName(const std::string& base) const {
  if (validName(base) && !exists(base)) return base;
  for (int n = 2;; ++n) {
    // 32 bytes leave room within the limit of 40 for a space and a number of up to seven digits.
    // With "Cave" taken, the first name tried is "Cave 2".
    std::string stem = base.substr(0, 32);
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    const std::string name = stem + " " + std::to_string(n);
    if (!exists(name)) return name;
  }
}

std::optional<std::string> LevelStore::create(std::string* error) {
  std::string name;
  // The empty name makes the loop run at least once. The lowest free number wins: with "Level 1"
  // and "Level 3" present, the new level is "Level 2".
  for (int n = 1; name.empty() || exists(name); ++n) name = "Level " + std::to_string(n);
  if (!write(name, LevelModel().text(), error)) return std::nullopt;
  return name;
}

bool LevelStore::duplicate(const std::string& from, const std::string& to, std::string* error) {
  if (exists(to)) {
    fail(error, "there is a level \"" + to + "\" already");
    return false;
  }
  const auto text = read(from, error);
  if (!text || !write(to, *text, error)) return false;
  // Copied byte for byte, mark included. The hash doesn't cover the name, so a proven level's copy
  // is proven too.
  const std::string sol = solution(from);
  return sol.empty() || writeSolution(to, sol, error);
}

// Copies first and removes afterwards, so a failure on the way leaves the original level in place.
// A target name that is already taken is refused by duplicate.
bool LevelStore::rename(const std::string& from, const std::string& to, std::string* error) {
  if (from == to) return true;
  if (!duplicate(from, to, error)) return false;
  return remove(from, error);
}

bool LevelStore::remove(const std::string& name, std::string* error) {
  if (!validName(name)) {
    fail(error, "\"" + name + "\" is not a level name");
    return false;
  }
  // The level goes first: if it cannot be removed, its solution stays with it.
  std::error_code ec;
  // Removing a file that isn't there returns false without setting the error code, hence the two
  // endings of the message.
  if (!fs::remove(levelPath(name), ec) || ec) {
    fail(error, "cannot remove " + levelPath(name).string() + (ec ? ": " + ec.message() : ": there is no such level"));
    return false;
  }
  // The result is ignored, as a level need not have a solution.
  fs::remove(solutionPath(name), ec);
  // The browser build copies the folder to its persistent store on each change; a removal is
  // one too, else the level would come back at the next visit.
  engine::Files::noteChange(levelPath(name));
  return true;
}

bool LevelStore::exportTo(const std::string& name, const fs::path& file, std::string* error) {
  const auto text = read(name, error);
  if (!text || !engine::Files::writeOutput(file, *text, error)) return false;
  fs::path sol = file;
  sol.replace_extension(".solution");
  const std::string s = solution(name);
  return s.empty() || engine::Files::writeOutput(sol, s, error);
}

namespace {
constexpr std::string_view kSolutionLine = "#> ";
}  // namespace

// Puts the prefix before each solution line, then appends the level unchanged: "a\nb\n" with level
// "L" gives "#> a\n#> b\nL". An empty solution gives the level text alone.
std::string withSolution(std::string_view levelText, std::string_view solutionText) {
  std::string out;
  size_t at = 0;
  while (at < solutionText.size()) {
    size_t end = solutionText.find('\n', at);
    end = end == std::string_view::npos ? solutionText.size() : end + 1;
    out += kSolutionLine;
    out += solutionText.substr(at, end - at);
    if (out.back() != '\n') out += '\n';  // the level's text starts on a line of its own
    at = end;
  }
  return out + std::string(levelText);
}

// Takes prefixed lines from the top and stops at the first line without the prefix; such lines
// further down stay in the level. The level part comes back byte for byte, which a proof made over
// it depends on.
std::pair<std::string, std::string> splitSolution(std::string_view text) {
  std::string solution;
  size_t at = 0;
  while (text.substr(at).starts_with(kSolutionLine)) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    solution += text.substr(at + kSolutionLine.size(), end - at - kSolutionLine.size());
    at = end;
  }
  return {std::string(text.substr(at)), solution};
}

// Returns the name the level was stored under, which may differ from the file's. On failure it
// returns nothing, and problems says why.
std::optional<std::string> LevelStore::importFrom(const fs::path& file, std::vector<std::string>& problems) {
  problems.clear();
  std::string why;
  const auto text = engine::Files::readCapped(file, kLevelFileCap, why);
  if (!text) {
    problems.push_back(file.string() + ": cannot read the level file: " + why);
    return std::nullopt;
  }
  if (text->find('\0') != std::string::npos || !engine::Utf8::isValid(*text)) {
    problems.push_back(file.string() + ": not a level file: it holds bytes that are not text");
    return std::nullopt;
  }
  // The file is checked whole, so that its problems name the lines as the player's file has them.
  const LevelParse parse = parseLevel(*text, file.string());
  for (const LevelProblem& p : parse.problems) problems.push_back(p.text(file.filename().string()));
  if (!problems.empty()) return std::nullopt;
  const auto [levelText, carried] = splitSolution(*text);
  // The name comes from the file's, kept to the characters a name may hold.
  std::string base;
  // A lone space fails validName, so it is allowed separately here. The test goes byte by byte: a
  // letter that takes two bytes in the file name becomes two underscores.
  for (char c : file.stem().string())
    base += (LevelStore::validName(std::string(1, c)) || c == ' ') ? c : '_';
  while (!base.empty() && base.front() == ' ') base.erase(0, 1);
  // Cut before the trailing spaces are trimmed, because the cut itself can leave a space at the
  // end.
  if (base.size() > 40) base.resize(40);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base.empty()) base = "Imported";
  const std::string name = freeName(base);
  std::string error;
  if (!write(name, levelText, &error)) {
    problems.push_back(error);
    return std::nullopt;
  }
  // A solution carried in the text wins over a file beside it. Its write result is ignored: the
  // level is already stored, so the import succeeds with or without a solution.
  if (!carried.empty()) {
    writeSolution(name, carried, nullptr);
    return name;
  }
  fs::path solFile = file;
  solFile.replace_extension(".solution");
  std::error_code ec;
  if (fs::is_regular_file(solFile, ec)) {
    std::string solWhy;
    // An oversized, unreadable or non-UTF-8 solution is passed over without a problem entry, and
    // the level is imported without it.
    if (const auto sol = engine::Files::readCapped(solFile, kLevelFileCap, solWhy); sol && engine::Utf8::isValid(*sol))
      writeSolution(name, *sol, nullptr);
  }
  return name;
}

}  // namespace game
