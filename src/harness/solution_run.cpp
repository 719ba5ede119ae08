#include "harness/solution_run.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <sstream>
#include <vector>

#include "elements/box_event.h"
#include "elements/boss_event.h"
#include "elements/lift_ctrl.h"
#include "elements/sand_brick.h"
#include "elements/star_event.h"
#include "elements/switch_event.h"
#include "elements/wind_switch_manager.h"
#include "engine/audio/audio_backend.h"
#include "engine/content/resources.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/input/input_script.h"
#include "engine/physics/collider.h"
#include "engine/platform/data_dir.h"
#include "flow/program_state.h"
#include "flow/save_data.h"
#include "levels/level_builder.h"
#include "levels/level_run.h"
#include "levels/scene_layout.h"
#include "player/gravity_ctrl.h"
#include "player/virtual_tilt.h"

namespace game {

namespace fs = std::filesystem;
using engine::Key;

fs::path solutionFilePath(const fs::path& levelFile) {
  fs::path p = levelFile;
  return p.replace_extension(".solution");
}
engine::Json LevelRunReport::json() const {
  return {{"level", level},     {"loaded", loaded}, {"reachedPortal", reachedPortal}, {"stars", stars},
          {"starsInLevel", starsInLevel}, {"deaths", deaths}, {"turns", turns}, {"frames", frames},
          {"passed", passed()}, {"problem", problem}};
}

namespace {

// The keys a solution presses, and their names in input scripts.
struct ScriptKey {
  Key key;
  const char* name;
};
constexpr ScriptKey kKeys[] = {{Key::Left, "left"}, {Key::Right, "right"}, {Key::Space, "space"}, {Key::Q, "q"}, {Key::E, "e"}};
constexpr int kKeyCount = 5;

// Writes the keys held in each frame as an input script: one "hold" per press.
class Recorder {
public:
  void frame(const bool held[kKeyCount]) {
    for (int k = 0; k < kKeyCount; ++k) {
      if (held[k] && start_[k] < 0) start_[k] = frame_;
      if (!held[k] && start_[k] >= 0) close(k);
    }
    ++frame_;
  }
  std::string finish() {
    for (int k = 0; k < kKeyCount; ++k)
      if (start_[k] >= 0) close(k);
    std::sort(lines_.begin(), lines_.end());
    std::ostringstream out;
    out << "# Recorded: the frame-exact input of a solution run.\n";
    for (auto& [at, text] : lines_) out << "@" << at << " " << text << "\n";
    out << "@" << frame_ << "\n";
    return out.str();
  }

private:
  void close(int k) {
    lines_.push_back({start_[k], "hold " + std::string(kKeys[k].name) + " " + std::to_string(frame_ - start_[k])});
    start_[k] = -1;
  }
  int64_t frame_ = 0;
  int64_t start_[kKeyCount] = {-1, -1, -1, -1, -1};
  std::vector<std::pair<int64_t, std::string>> lines_;
};

// Runs one frame and reads what the run did into the report: frames, turns, the level's
// record (a completed record means the portal was reached), the star counter.
void stepAndObserve(engine::World& world, int record, LevelRunReport& report) {
  const int gravity = GravityCtrl::gravityDirection;
  world.step();
  ++report.frames;
  if (GravityCtrl::gravityDirection != gravity) ++report.turns;
  SaveData* save = world.findObjectOfType<SaveData>();
  if (save && record >= 0 && record < static_cast<int>(save->levels.size())) {
    const Level& r = save->levels[record];
    report.reachedPortal = r.star > 0;
    report.deaths = r.death;
  }
  report.stars = StarEvent::starCollected - 1;
}

// Positions are rounded to a quarter unit: a box resting against its stop and one a hair
// short of it are the same state.
// Where the level's boxes and the boss are: what still moves after the character rests.
std::vector<engine::Vec3> movingParts(const engine::World& world) {
  std::vector<engine::Vec3> at;
  for (const BoxEvent* box : world.findObjectsOfType<BoxEvent>()) at.push_back(box->transform().position());
  for (const BossEvent* boss : world.findObjectsOfType<BossEvent>()) at.push_back(boss->transform().position());
  return at;
}

bool samePlaces(const std::vector<engine::Vec3>& a, const std::vector<engine::Vec3>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i].x - b[i].x) >= 1e-4f || std::abs(a[i].y - b[i].y) >= 1e-4f) return false;
  return true;
}

std::string elementState(const engine::World& world) {
  std::string state;
  auto where = [&state](const engine::Object& o) {
    const engine::Vec3 p = o.transform.position();
    state += std::to_string(std::lround(p.x * 4)) + "," + std::to_string(std::lround(p.y * 4)) + ";";
  };
  for (const BoxEvent* box : world.findObjectsOfType<BoxEvent>()) where(box->object());
  for (const BossEvent* boss : world.findObjectsOfType<BossEvent>()) where(boss->object());
  for (const SwitchEvent* s : world.findObjectsOfType<SwitchEvent>()) state += s->isOn ? '1' : '0';
  for (const WindSwitchManager* w : world.findObjectsOfType<WindSwitchManager>())
    state += std::string(w->switchAOn ? "A" : "a") + (w->switchBOn ? "B" : "b");
  int sand = 0;
  for (const SandBrick* b : world.findObjectsOfType<SandBrick>())
    if (b->object().activeInHierarchy()) ++sand;
  state += "s" + std::to_string(sand);
  // A running lift's platforms move in step, one cycle every platform spacing: the lowest rising
  // platform's height above the span's foot gives the phase.
  for (const LiftCtrl* lift : world.findObjectsOfType<LiftCtrl>()) {
    if (!lift->isRunning) continue;
    float lowest = lift->endPositionY;
    for (const engine::ObjectRef& ref : lift->beltsUp)
      if (const engine::Object* p = ref.get()) lowest = std::min(lowest, p->transform.localPosition.y);
    state += "l" + std::to_string(std::lround((lowest - lift->startPositionY) * 4));
  }
  return state;
}

bool movesOnItsOwn(const engine::World& world) {
  for (const LiftCtrl* lift : world.findObjectsOfType<LiftCtrl>())
    if (lift->isRunning) return true;
  return false;
}

// Where the character ended and which stars are gone (collected: the star objects are destroyed
// or their trigger is off).
void noteEnd(engine::World& world, LevelRunReport& report) {
  if (engine::Object* p = world.findWithTag("Player")) {
    report.endX = p->transform.position().x;
    report.endY = p->transform.position().y;
    const engine::Object* section = GravityCtrl::currentMap.get();
    report.endScreenX = report.endX - (section ? section->transform.position().x : 0.0f);
  }
  report.endGravity = GravityCtrl::gravityDirection;
  report.elementState = elementState(world);
  report.movesOnItsOwn = movesOnItsOwn(world);
  report.starMask = 0;
  // A star lies under the root of its map section.
  auto findStar = [&world](const std::string& name) -> engine::Object* {
    for (int s = 0; engine::Object* section = world.find(LevelFile::sectionName(s)); ++s)
      if (engine::Object* star = section->findChild(name)) return star;
    return nullptr;
  };
  for (int n = 1; n <= 3 && world.find("Map"); ++n) {
    engine::Object* star = findStar("Star" + std::to_string(n));
    const engine::Collider* c = star ? star->getComponent<engine::Collider>() : nullptr;
    if (!star || star->isDestroyed() || (star->activeSelf() && c && !c->enabled())) report.starMask |= 1 << (n - 1);
  }
}

bool runFinished(const LevelRunReport& r) { return r.reachedPortal || r.deaths > 0; }

class Runner {
public:
  Runner(engine::World& w, engine::ManualInputBackend& in, int record, LevelRunReport& report)
      : world_(w), input_(&in), record_(record), report_(report) {}

  // Plays the steps; stops early once the portal is reached or the character died.
  void play(const Solution& s) {
    for (const SolutionStep& step : s.steps) {
      if (finished()) return;
      const bool good = playStep(step);
      engine::Object* p = player();
      const engine::Vec3 at = p ? p->transform.position() : engine::Vec3(0.0f);
      char buf[80];
      std::snprintf(buf, sizeof buf, "%d: %.2f %.2f g%d\n", step.line, at.x, at.y, GravityCtrl::gravityDirection);
      report_.trail += buf;
      if (!good) {
        report_.problem = s.file + ":" + std::to_string(step.line) + ": \"" + stepText(step) + "\" " + why_;
        return;
      }
    }
  }
  std::string recorded() { return recorder_.finish(); }

private:
  bool finished() const { return runFinished(report_); }

  engine::Object* player() const { return world_.findWithTag("Player"); }
  // Screen x: from the root of the map section that the camera looks at.
  float playerX() const {
    engine::Object* p = player();
    const engine::Object* section = GravityCtrl::currentMap.get();
    return p ? p->transform.position().x - (section ? section->transform.position().x : 0.0f) : 0.0f;
  }

  void frame(const bool held[kKeyCount]) {
    for (int k = 0; k < kKeyCount; ++k) input_->setKey(kKeys[k].key, held[k]);
    stepAndObserve(world_, record_, report_);
    recorder_.frame(held);
  }

  bool playStep(const SolutionStep& s) {
    bool held[kKeyCount] = {};
    const int walkKey = s.side < 0 ? 0 : 1;
    switch (s.kind) {
      case SolutionStep::Kind::Wait:
        for (int i = 0; i < s.frames && !finished(); ++i) frame(held);
        return true;
      case SolutionStep::Kind::Tilt:
        held[s.side < 0 ? 3 : 4] = true;
        frame(held);
        return true;
      case SolutionStep::Kind::Settle: {
        // Rest: the character, the boxes and the boss have stopped and the turn is over.
        int still = 0;
        float lastX = 1e9f, lastY = 1e9f;
        std::vector<engine::Vec3> lastParts;
        for (int i = 0; i < kMaxStepFrames && !finished(); ++i) {
          frame(held);
          engine::Object* p = player();
          if (!p) break;
          const engine::Vec3 at = p->transform.position();
          std::vector<engine::Vec3> parts = movingParts(world_);
          const VirtualTilt* tilt = world_.findSystem<VirtualTilt>();
          const bool tiltDone = !tilt || tilt->angle() == tilt->targetAngle();
          const bool same = std::abs(at.x - lastX) < 1e-4f && std::abs(at.y - lastY) < 1e-4f && samePlaces(parts, lastParts);
          still = same && tiltDone && !GravityCtrl::isRotating ? still + 1 : 0;
          lastX = at.x;
          lastY = at.y;
          lastParts = std::move(parts);
          if (still >= 3) return true;
        }
        if (finished()) return true;
        why_ = "did not come to rest within " + std::to_string(kMaxStepFrames) + " frames";
        return false;
      }
      case SolutionStep::Kind::Jump:
      case SolutionStep::Kind::Walk: {
        const bool jump = s.kind == SolutionStep::Kind::Jump;
        if (jump && s.side == 0) {
          held[2] = true;
          frame(held);
          return true;
        }
        const int limit = s.until ? kMaxStepFrames : s.frames;
        float lastMoved = playerX();
        int blocked = 0;
        for (int i = 0; i < limit && !finished(); ++i) {
          if (s.until && (s.side > 0 ? playerX() >= s.x : playerX() <= s.x)) return true;
          held[walkKey] = true;
          held[2] = jump && i == 0;
          frame(held);
          // A walk that makes no headway for kBlockedFrames has met a wall: it will not get there.
          if (std::abs(playerX() - lastMoved) > 0.01f) {
            lastMoved = playerX();
            blocked = 0;
          } else if (s.until && ++blocked >= kBlockedFrames) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "did not reach x %g: blocked at %.2f", s.x, playerX());
            why_ = buf;
            return false;
          }
        }
        if (!s.until || finished() || (s.side > 0 ? playerX() >= s.x : playerX() <= s.x)) return true;
        char buf[96];
        std::snprintf(buf, sizeof buf, "did not reach x %g within %d frames (stopped at %.2f)", s.x, kMaxStepFrames, playerX());
        why_ = buf;
        return false;
      }
    }
    return true;
  }

  engine::World& world_;
  engine::ManualInputBackend* input_;
  int record_;
  LevelRunReport& report_;
  Recorder recorder_;
  std::string why_;
};

}  // namespace

namespace {

// Builds `parsed` as its level's scene in a world of its own, from a fresh save in `scratchDir`,
// and lets `drive` play it; then fills in why the run did not pass, if it did not.
LevelRunReport runLevel(const fs::path& level, const fs::path& scratchDir, engine::Context::Caches* caches,
                        const std::function<void(engine::World&, int record, LevelRunReport&)>& drive) {
  LevelRunReport report;
  report.level = level.string();
  LevelParse parsed = loadLevelFile(level);
  if (!parsed.ok()) {
    for (const LevelProblem& p : parsed.problems) engine::Log::error(p.text(parsed.level.file));
    report.problem = parsed.problems.front().text(parsed.level.file);
    return report;
  }
  report.starsInLevel = static_cast<int>(parsed.level.all(Cell::Star).size());

  std::error_code ec;
  fs::remove_all(scratchDir, ec);
  fs::create_directories(scratchDir, ec);
  {
    // The run's engine state starts as a new program's, and the caller's comes back after it;
    // only the content folder is the caller's.
    const fs::path content = engine::Resources::contentRoot();
    engine::Context::Caches none;
    engine::ScopedContext fresh(caches ? *caches : none);
    engine::AudioBackend::Silent silent;
    engine::Resources::setContentRoot(content);
    engine::DataDir::setScratch(scratchDir);
    resetProgramState();
    engine::World world;
    SaveData::ensureOne();
    const int record = parsed.level.record();
    world.setSceneCount(100);
    world.setSceneLoader([&parsed](int, int) { return buildLevel(parsed); });
    report.loaded = world.loadSceneNow(layout::sceneOfRecord(record));
    if (report.loaded) drive(world, record, report);
    else report.problem = "the level did not build";
  }
  // The run leaves the game's class-level state as it found a fresh program, not as its end
  // left it (a death suspends input, the portal stops the character).
  resetProgramState();
  fs::remove_all(scratchDir, ec);
  if (report.problem.empty()) {
    if (!report.reachedPortal)
      report.problem = report.deaths > 0 ? "the character died" : "the input ended before the portal";
    else if (report.stars < report.starsInLevel)
      report.problem = "reached the portal with " + std::to_string(report.stars) + " of " +
                       std::to_string(report.starsInLevel) + " stars";
  }
  return report;
}

}  // namespace

LevelRunReport runSolution(const fs::path& level, const fs::path& solutionFile, const fs::path& scratchDir) {
  Solution solution = loadSolution(solutionFile);
  if (!solution.ok()) {
    for (const std::string& e : solution.errors) engine::Log::error(e);
    LevelRunReport report;
    report.level = level.string();
    report.problem = solution.errors.front();
    return report;
  }
  return runSolutionSteps(level, solution, scratchDir);
}

LevelRunReport runSolutionSteps(const fs::path& level, const Solution& solution, const fs::path& scratchDir,
                                engine::Context::Caches* caches) {
  return runLevel(level, scratchDir, caches, [&](engine::World& world, int record, LevelRunReport& report) {
    auto& input = world.system<engine::InputSystem>().install<engine::ManualInputBackend>();
    Runner runner(world, input, record, report);
    runner.play(solution);
    report.recorded = runner.recorded();
    noteEnd(world, report);
  });
}

LevelRunReport replayOnLevel(const fs::path& level, engine::InputScript script, const fs::path& scratchDir) {
  if (!script.ok()) {
    LevelRunReport report;
    report.level = level.string();
    report.problem = script.errors().front();
    return report;
  }
  return runLevel(level, scratchDir, nullptr, [&](engine::World& world, int record, LevelRunReport& report) {
    auto& input = world.system<engine::InputSystem>().install<engine::ScriptedInputBackend>(std::move(script));
    while (!input.ended() && !runFinished(report)) stepAndObserve(world, record, report);
    noteEnd(world, report);
  });
}

bool parseLevelList(const std::string& text, std::vector<int>& numbers, std::string& error) {
  numbers.clear();
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    // "A" or "A-B", spaces around it allowed; a number too long for an int is out of range.
    part.erase(0, part.find_first_not_of(' '));
    part.erase(part.find_last_not_of(' ') + 1);
    if (part.empty()) continue;
    int a = 0, b = 0;
    const char* const end = part.data() + part.size();
    auto [next, ec] = std::from_chars(part.data(), end, a);
    bool read = ec == std::errc() || ec == std::errc::result_out_of_range;
    if (ec == std::errc::result_out_of_range) a = -1;
    b = a;
    if (read && next != end && *next == '-') {
      const auto second = std::from_chars(next + 1, end, b);
      read = second.ec == std::errc() || second.ec == std::errc::result_out_of_range;
      if (second.ec == std::errc::result_out_of_range) b = layout::kLevelCount + 1;
      next = second.ptr;
    }
    if (!read || next != end) {
      error = "cannot read \"" + part + "\": give level numbers 1 to 90, as 5, 1-15 or 1,3,7-9";
      return false;
    }
    if (a < 1 || b > layout::kLevelCount || a > b) {
      error = "\"" + part + "\": levels are numbered 1 to 90";
      return false;
    }
    for (int n = a; n <= b; ++n) numbers.push_back(n);
  }
  // No text means every level; text of nothing but commas is a mistake, not that.
  if (numbers.empty() && !text.empty()) {
    error = "the list names no level: give level numbers 1 to 90, as 5, 1-15 or 1,3,7-9";
    return false;
  }
  return true;
}

int verifyLevels(const std::vector<int>& asked, const fs::path& scratchDir, std::ostream& out) {
  std::vector<int> numbers = asked;
  if (numbers.empty())
    for (int n = 1; n <= layout::kLevelCount; ++n)
      if (fs::exists(levelFilePath(n))) numbers.push_back(n);
  int passed = 0, failed = 0;
  for (int n : numbers) {
    const fs::path file = levelFilePath(n);
    const LevelRunReport r = runSolution(file, solutionFilePath(file), scratchDir / ("level-" + std::to_string(n)));
    r.passed() ? ++passed : ++failed;
    char line[160];
    std::snprintf(line, sizeof line, "level %2d %s: portal %s, stars %d/%d, deaths %d, turns %d, frames %lld", n,
                  r.passed() ? "ok  " : "FAIL", r.reachedPortal ? "yes" : "no", r.stars, r.starsInLevel, r.deaths, r.turns,
                  static_cast<long long>(r.frames));
    out << line;
    if (!r.problem.empty()) out << " (" << r.problem << ")";
    out << "\n";
  }
  std::error_code ec;
  fs::remove_all(scratchDir, ec);
  out << passed << " passed, " << failed << " failed\n";
  return failed == 0 ? 0 : 1;
}

}  // namespace game
