#include "app/runner.h"

#include <charconv>
#include <unistd.h>
#include <iostream>
#include <sstream>
#include <memory>
#include <vector>

#include "app/game_types.h"
#include "editor/level_store.h"
#include "engine/core/notices.h"
#include "harness/solution_run.h"
#include "flow/program_state.h"
#include "levels/level_run.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/content/state_dump.h"
#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/input/input_recorder.h"
#include "engine/input/input_script.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/device_services.h"
#include "engine/platform/files.h"

#ifndef QT_SOURCE_CONTENT_DIR
#define QT_SOURCE_CONTENT_DIR "content"
#endif
#ifndef QT_INSTALLED_CONTENT_REL
#define QT_INSTALLED_CONTENT_REL "../share/quarterturn"
#endif

namespace app {
namespace fs = std::filesystem;

// An override is returned as it is, with no look at the disk. The other folders count only if they
// hold build.json, and the compiled-in path is the last resort, also unchecked.
fs::path findContentDir(const std::string& overrideDir, const char* argv0) {
  if (!overrideDir.empty()) return overrideDir;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // argv0 is used only when the link cannot be read; a relative one is resolved against the
  // current folder.
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  if (!exe.empty()) {
    // With the default value, a binary in /opt/q/bin gives /opt/q/bin/../share/quarterturn, which
    // is folded to /opt/q/share/quarterturn.
    const fs::path installed = (exe.parent_path() / QT_INSTALLED_CONTENT_REL).lexically_normal();
    if (fs::is_regular_file(installed / "build.json", ec)) return installed;
    const fs::path beside = exe.parent_path() / "content";
    if (fs::is_regular_file(beside / "build.json", ec)) return beside;
  }
  return QT_SOURCE_CONTENT_DIR;
}

void registerAllTypes() {
  // Both Session::start and runVerify come through here, so the flag makes the second and later
  // calls in a process do nothing.
  static bool done = false;
  if (done) return;
  done = true;
  engine::registerEngineTypes();
  registerGameTypes();
}

bool writeOutput(const std::string& target, std::string_view data, const char* what) {
  if (target == "-") {
    std::cout << data;
    std::cout.flush();
    if (std::cout) return true;
    engine::Log::error("cannot write the " + std::string(what) + " to standard output");
    std::cout.clear();
    return false;
  }
  std::string error;
  if (engine::Files::writeOutput(target, data, &error)) return true;
  engine::Log::error("the " + std::string(what) + " is not written: " + error);
  return false;
}

namespace {

bool writeJson(const std::string& target, const engine::Json& j, const char* what) {
  return writeOutput(target, j.dump(2) + "\n", what);
}

}  // namespace

std::string recordingHeader(const RunOptions& o) {
  std::string h = "# quarterturn input recording; replay it with --replay FILE\n";
  // The level file's full path, so that a replay from another folder finds it.
  std::error_code ec;
  const fs::path levelFile = o.levelFile.empty() ? fs::path() : fs::absolute(o.levelFile, ec);
  // One start line is written, and the level file wins over the level number, which wins over the
  // scene. If the absolute path cannot be made, the path is written as it was given.
  if (!o.levelFile.empty()) h += "# start level-file " + (ec ? o.levelFile : levelFile.string()) + "\n";
  else if (o.level != 0) h += "# start level " + std::to_string(o.level) + "\n";
  else h += "# start scene " + std::to_string(o.scene) + "\n";
  // An unset seed is written as 0, the same value that Session::start seeds with, so the replay
  // draws the same random numbers.
  h += "# start seed " + std::to_string(o.seed.value_or(0)) + "\n";
  return h;
}

namespace {

// --import: the file goes into the player's levels as the editor's Import takes it; what became
// of it is logged and told on screen when the game starts.
void importLevelFile(const std::string& file) {
  std::vector<std::string> problems;
  if (const std::optional<std::string> name = game::LevelStore::inDataFolder().importFrom(file, problems)) {
    engine::Log::info("--import " + file + ": imported as \"" + *name + "\"");
    engine::Notices::post({"import", "UI_EDITOR_IMPORTED", {*name}});
    return;
  }
  std::string why;
  for (const std::string& p : problems) {
    engine::Log::error("--import: " + p);
    why += (why.empty() ? "" : "; ") + p;
  }
  engine::Notices::post({"import", "UI_EDITOR_IMPORT_REFUSED", {why}});
}

}  // namespace

bool applyReplayStart(const std::string& file, RunOptions& o) {
  std::string why;
  std::optional<std::string> text = engine::Resources::readFile(file, &why, engine::kInputScriptCap);
  if (!text) {
    engine::Log::error("--replay " + file + ": cannot read the recording: " + why);
    return false;
  }
  bool ok = true;
  std::istringstream in(*text);
  int lineNo = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    constexpr std::string_view kStart = "# start ";
    if (!line.starts_with(kStart)) continue;
    const std::string rest = line.substr(kStart.size());
    const size_t space = rest.find(' ');
    const std::string key = rest.substr(0, space);
    const std::string value = space == std::string::npos ? std::string() : rest.substr(space + 1);
    auto fail = [&](const std::string& what) {
      engine::Log::error(file + ":" + std::to_string(lineNo) + ": " + what);
      ok = false;
    };
    uint64_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    const bool isNumber = !value.empty() && ec == std::errc() && end == value.data() + value.size();
    if (key == "level-file") {
      if (value.empty()) fail("start level-file names no file");
      else o.levelFile = value;
    } else if (key == "level" || key == "scene") {
      if (!isNumber || n > 1'000'000) fail("start " + key + " '" + value + "' is not a whole number");
      else if (key == "level") o.level = static_cast<int>(n);
      else o.scene = static_cast<int>(n);
    } else if (key == "seed") {
      if (!isNumber) fail("start seed '" + value + "' is not a whole number");
      else o.seed = n;
    } else {
      fail("unknown start '" + key + "' (starts: scene, level, level-file, seed)");
    }
  }
  o.input = file;
  return ok;
}

// The input script, with the screen size fixed by the front end when it has set one.
class Session::ScriptInput final : public engine::InputBackend {
public:
  explicit ScriptInput(engine::InputScript script) : script(std::move(script)) {}
  void fill(engine::InputFrame& frame) override {
    script.fill(frame);
    // This comes after the script has filled the frame, so a size set by the front end replaces
    // the script's. A width of 0 means that none was set.
    if (width > 0) {
      frame.screenWidth = width;
      frame.screenHeight = height;
    }
  }
  engine::ScriptedInputBackend script;
  int width = 0, height = 0;
};

void Session::setScreenSize(int width, int height) {
  if (!scriptInput_) return;
  scriptInput_->width = width;
  scriptInput_->height = height;
}

std::unique_ptr<Session> Session::start(const RunOptions& options, const char* argv0, int& exitCode) {
  exitCode = 0;
  RunOptions o = options;
  if (!o.replay.empty() && !applyReplayStart(o.replay, o)) {
    exitCode = 2;
    return nullptr;
  }
  registerAllTypes();
  // The session's engine state and the game's class-level state start as a new program's,
  // whatever ran before in this process.
  engine::Context::startFresh();
  game::resetProgramState();
  engine::Resources::setContentRoot(findContentDir(o.content, argv0));
  engine::BuildList build;
  if (!build.load(engine::Resources::contentRoot() / "build.json")) {
    exitCode = 1;
    return nullptr;
  }
  if (o.scene < 0 || o.scene >= build.count()) {
    engine::Log::error("--scene " + std::to_string(o.scene) + ": the build has scenes 0 to " + std::to_string(build.count() - 1));
    exitCode = 2;
    return nullptr;
  }
  engine::Random::seed(o.seed.value_or(0));
  // The data folder is fixed before anything reads the settings or the save file.
  engine::DataDir::set(o.dataDir);
  // Two games on one folder would each save over the other's progress: the second one stops.
  std::string holder;
  if (engine::DataDir::lock(&holder) == engine::DataDir::Lock::Busy) {
    engine::Log::error("the data folder " + engine::DataDir::resolve().string() + " is in use by another game (" + holder +
                       "); close that one first, or start this one with another --data-dir");
    exitCode = 1;
    return nullptr;
  }

  if (o.level != 0 && (o.level < 1 || o.level > game::layout::kLevelCount)) {
    engine::Log::error("--level " + std::to_string(o.level) + ": levels are numbered 1 to " +
                       std::to_string(game::layout::kLevelCount));
    exitCode = 2;
    return nullptr;
  }

  if (!o.importFile.empty()) importLevelFile(o.importFile);
  std::unique_ptr<Session> s(new Session());
  s->options_ = o;
  s->world_ = std::make_unique<engine::World>();
  int levelScene = o.level != 0 ? game::layout::levelScene(o.level) : -1;
  // A level's scene works only with the shared scene and its world's art scene beside it (and a
  // fade panel, below), so --scene N for a level starts it as --level does.
  const bool fullLayout = build.count() > game::layout::kLastLevelScene;
  if (levelScene < 0 && fullLayout && game::layout::isLevelScene(o.scene)) levelScene = o.scene;
  if (!o.levelFile.empty()) {
    levelScene = game::installLevelFile(build, o.levelFile);
    if (levelScene < 0) {
      exitCode = 2;
      return nullptr;
    }
  } else {
    engine::SceneFiles::install(build);
  }
  // A script with bad lines still plays its good ones (each bad line is logged with its file and
  // line); the run then ends with a failing exit code so a broken solution is not taken as passed.
  if (!o.input.empty()) {
    engine::InputScript parsed = engine::InputScript::load(o.input);
    s->inputErrors_ = parsed.errors();
    s->scriptInput_ = &s->world_->system<engine::InputSystem>().install<ScriptInput>(std::move(parsed));
    s->script_ = &s->scriptInput_->script;
  }
  if (!o.record.empty()) s->recorder_ = std::make_unique<engine::InputRecorder>();
  startGame();
  // The fade panel that a level's menus leave it through (Continue, Replay, Home) comes from the
  // menu scene, which keeps it alive into the scene it loads. A level started directly gets its
  // own, kept alive the same way, and so does the intro, which leads into the first level.
  auto ownFadePanel = [&] {
    if (engine::Object* panel = engine::SceneFiles::instantiatePrefab("black_panel")) s->world_->keepAlive(*panel);
  };
  if (levelScene >= 0) {
    game::requestLevelLoad(levelScene);
    ownFadePanel();
  } else {
    s->world_->loadScene(o.scene);
    if (fullLayout && o.scene == game::layout::kIntroScene) ownFadePanel();
  }
  return s;
}

Session::~Session() {
  // The folder is free for the next game once this run is over.
  engine::DataDir::unlock();
}

bool Session::step() {
  if (!stopReason_.empty()) return false;
  // Tested before the step as well, so that a run of 0 frames ends without stepping the world.
  // With 3 frames asked for, the third call steps and then returns false.
  if (options_.frames >= 0 && frames_ >= options_.frames) {
    stopReason_ = "frames";
    return false;
  }
  world_->step();
  ++frames_;
  // One input frame is recorded for each step, after it has run, which keeps the recording
  // frame-exact.
  if (recorder_) recorder_->frame(world_->system<engine::InputSystem>().lastFrame());
  // When several reasons hold in the same frame, the first in this chain is the one reported.
  if (script_ && script_->ended()) {
    stopReason_ = "input ended";
  } else if (engine::DeviceServices::current().quitRequested()) {
    stopReason_ = "quit";
  } else if (options_.frames >= 0 && frames_ >= options_.frames) {
    stopReason_ = "frames";
  } else if (options_.headless && options_.frames < 0 && frames_ >= kUnboundedFrameLimit) {
    stopReason_ = "frame limit";
  }
  return stopReason_.empty();
}

int Session::finish() {
  bool ok = true;
  if (!options_.report.empty()) {
    engine::Json loaded = engine::Json::array();
    for (const engine::LoadedScene& s : world_->loadedScenes()) loaded.push_back(s.buildIndex);
    engine::Json report = {{"frames", frames_},
                           {"activeScene", world_->activeSceneBuildIndex()},
                           {"loadedScenes", loaded},
                           {"stopReason", stopReason_.empty() ? std::string("frames") : stopReason_},
                           {"objects", world_->objectCount()}};
    if (!inputErrors_.empty()) report["inputErrors"] = inputErrors_;
    for (auto it = extras_.begin(); it != extras_.end(); ++it) report[it.key()] = it.value();
    ok &= writeJson(options_.report, report, "report");
  }
  if (!options_.dump.empty()) ok &= writeJson(options_.dump, engine::dumpWorld(), "state dump");
  if (recorder_) ok &= writeOutput(options_.record, recordingHeader(options_) + recorder_->script(), "recording");
  if (!ok) return 1;
  return inputErrors_.empty() ? 0 : 2;
}

int runHeadless(const RunOptions& o, const char* argv0) {
  int exitCode = 0;
  std::unique_ptr<Session> session = Session::start(o, argv0, exitCode);
  if (!session) return exitCode;
  // Nothing is drawn or shown headless: the frame-time figures of a window run are absent, and
  // say so rather than read as measured zeros.
  session->reportExtras().update({{"framesDrawn", 0}, {"drawPresentMs", nullptr}, {"stepsMissed60Hz", nullptr}});
  while (session->step()) {
  }
  return session->finish();
}

int runVerify(const std::string& levels, const RunOptions& o, const char* argv0) {
  std::vector<int> numbers;
  std::string error;
  if (!game::parseLevelList(levels, numbers, error)) {
    engine::Log::error("--verify " + levels + ": " + error);
    return 2;
  }
  registerAllTypes();
  engine::Resources::setContentRoot(findContentDir(o.content, argv0));
  engine::Random::seed(o.seed.value_or(0));
  // Every solution plays from a fresh save in a scratch folder; the player's data is not touched.
  std::error_code ec;
  // The process number in the name keeps two checks running at the same time out of each other's
  // folder.
  const fs::path scratch = fs::temp_directory_path(ec) / ("quarterturn-verify-" + std::to_string(::getpid()));
  const int result = game::verifyLevels(numbers, scratch, std::cout);
  // An error while deleting is ignored, so it does not change the result of the check.
  fs::remove_all(scratch, ec);
  return result;
}

}  // namespace app
