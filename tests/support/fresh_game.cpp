#include "fresh_game.h"

#include <stdlib.h>

#include <string>

#include "app/runner.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/context.h"
#include "engine/platform/data_dir.h"
#include "flow/program_state.h"

namespace qt_test {

namespace fs = std::filesystem;

void useContent(const fs::path& root) {
  engine::Resources::setContentRoot(root);
  engine::SceneFiles::clearCache();
  engine::AnimatorController::clearCache();
  engine::AudioClip::clearCache();
}

void startFreshProgram(const fs::path& dataDir) {
  app::registerAllTypes();
  engine::Context::startFresh();
  engine::Resources::setContentRoot(QT_CONTENT_DIR);
  engine::DataDir::set(dataDir);
  game::resetProgramState();
}

void FreshGameTest::SetUp() {
  std::string tmpl = (fs::temp_directory_path() / "qt-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  dir = tmpl;
  fs::create_directories(dir / "data");
  startFreshProgram(dir / "data");
}

void FreshGameTest::TearDown() {
  startFreshProgram({});
  std::error_code ec;
  if (!dir.empty()) fs::remove_all(dir, ec);
}

void FreshSessionTest::TearDown() {
  session.reset();
  FreshGameTest::TearDown();
}

void FreshSessionTest::startSession(app::RunOptions options) {
  session.reset();
  options.headless = true;
  options.dataDir = (dir / "data").string();
  options.content = QT_CONTENT_DIR;
  int exitCode = 0;
  session = app::Session::start(options, nullptr, exitCode);
  ASSERT_TRUE(session) << "the session did not start: exit code " << exitCode;
}

}  // namespace qt_test
