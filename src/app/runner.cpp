#include "app/runner.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "app/game_types.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/content/state_dump.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/input/input_script.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/device_services.h"
#include "engine/platform/settings.h"

#ifndef QT_SOURCE_CONTENT_DIR
#define QT_SOURCE_CONTENT_DIR "content"
#endif

namespace app {
namespace fs = std::filesystem;

fs::path findContentDir(const std::string& overrideDir, const char* argv0) {
  if (!overrideDir.empty()) return overrideDir;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  if (!exe.empty()) {
    const fs::path installed = exe.parent_path().parent_path() / "share" / "quarterturn";
    if (fs::is_regular_file(installed / "build.json", ec)) return installed;
    const fs::path beside = exe.parent_path() / "content";
    if (fs::is_regular_file(beside / "build.json", ec)) return beside;
  }
  return QT_SOURCE_CONTENT_DIR;
}

void registerAllTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::registerEngineTypes();
  registerGameTypes();
}

namespace {

bool writeJson(const std::string& target, const engine::Json& j, const char* what) {
  if (target == "-") {
    std::cout << j.dump(2) << "\n";
    return true;
  }
  std::ofstream out(target);
  if (out) out << j.dump(2) << "\n";
  if (!out) {
    engine::Log::error("cannot write the " + std::string(what) + " to " + target);
    return false;
  }
  return true;
}

}  // namespace

int runHeadless(const RunOptions& o, const char* argv0) {
  registerAllTypes();
  engine::Resources::setContentRoot(findContentDir(o.content, argv0));
  engine::BuildList build;
  if (!build.load(engine::Resources::contentRoot() / "build.json")) return 1;
  if (o.scene < 0 || o.scene >= build.count()) {
    engine::Log::error("--scene " + std::to_string(o.scene) + ": the build has scenes 0 to " + std::to_string(build.count() - 1));
    return 2;
  }
  engine::Random::seed(o.seed.value_or(0));
  // The data folder is fixed before anything reads the settings or the save file.
  engine::DataDir::set(o.dataDir);
  engine::Settings::resetShared();

  engine::World world;
  engine::SceneFiles::install(build);
  // A script with bad lines still plays its good ones (each bad line is logged with its file and
  // line); the run then ends with a failing exit code so a broken solution is not taken as passed.
  engine::ScriptedInputBackend* script = nullptr;
  std::vector<std::string> inputErrors;
  if (!o.input.empty()) {
    engine::InputScript parsed = engine::InputScript::load(o.input);
    inputErrors = parsed.errors();
    script = &world.system<engine::InputSystem>().install<engine::ScriptedInputBackend>(std::move(parsed));
  }
  world.loadScene(o.scene);

  std::string stopReason = "frames";
  int64_t frames = 0;
  while (o.frames < 0 || frames < o.frames) {
    world.step();
    ++frames;
    if (script && script->ended()) {
      stopReason = "input ended";
      break;
    }
    if (engine::DeviceServices::current().quitRequested()) {
      stopReason = "quit";
      break;
    }
    if (o.frames < 0 && frames >= kUnboundedFrameLimit) {
      stopReason = "frame limit";
      break;
    }
  }

  bool ok = true;
  if (!o.report.empty()) {
    engine::Json loaded = engine::Json::array();
    for (const engine::LoadedScene& s : world.loadedScenes()) loaded.push_back(s.buildIndex);
    engine::Json report = {{"frames", frames},
                           {"activeScene", world.activeSceneBuildIndex()},
                           {"loadedScenes", loaded},
                           {"stopReason", stopReason},
                           {"objects", world.objectCount()}};
    if (!inputErrors.empty()) report["inputErrors"] = inputErrors;
    ok &= writeJson(o.report, report, "report");
  }
  if (!o.dump.empty()) ok &= writeJson(o.dump, engine::dumpWorld(), "state dump");
  if (!ok) return 1;
  return inputErrors.empty() ? 0 : 2;
}

}  // namespace app
