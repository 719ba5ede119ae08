/*
 * Rebuilds process-wide state around each test, in layers. The engine fixture makes a temporary
 * folder and a new engine context, the game fixture adds registered types, a data folder and reset
 * program state, and the session fixture runs a headless session on top. Teardown goes in reverse,
 * so a session ends before the state under it is reset.
 */
#include "fresh_game.h"

#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "app/runner.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/context.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "flow/program_state.h"

namespace qt_test {

namespace fs = std::filesystem;

void useContent(const fs::path& root) {
  engine::Resources::setContentRoot(root);
  engine::SceneFiles::clearCache();
  engine::AnimatorController::clearCache();
  engine::AudioClip::clearCache();
}

void useDataDir(const fs::path& folder) {
  engine::DataDir::set(folder);
  engine::Settings::resetShared();
}

WithoutEnvironment::WithoutEnvironment(const char* name) : name_(name) {
  // Copied before the unset, as getenv's pointer may not survive it; a variable that was not set
  // leaves `saved_` empty, and the destructor then restores nothing.
  if (const char* value = std::getenv(name)) saved_ = value;
  ::unsetenv(name);
}

WithoutEnvironment::~WithoutEnvironment() {
  if (saved_) ::setenv(name_, saved_->c_str(), 1);
}

void startFreshEngine(const fs::path& dataDir, const fs::path& content) {
  engine::Context::startFresh();
  engine::Resources::setContentRoot(content);
  engine::DataDir::set(dataDir);
}

void startFreshProgram(const fs::path& dataDir) {
  app::registerAllTypes();
  startFreshEngine(dataDir);
  game::resetProgramState();
}

void FreshEngineTest::SetUp() {
  std::string tmpl = (fs::temp_directory_path() / "qt-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so `tmpl` holds the real folder name afterwards.
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  dir = tmpl;
  startFreshEngine();
}

void FreshEngineTest::TearDown() {
  // Drops the data folder setting before the folder itself is deleted.
  startFreshEngine();
  std::error_code ec;
  if (!dir.empty()) fs::remove_all(dir, ec);
}

void FreshGameTest::SetUp() {
  FreshEngineTest::SetUp();
  fs::create_directories(dir / "data");
  startFreshProgram(dir / "data");
}

void FreshGameTest::TearDown() {
  game::resetProgramState();
  FreshEngineTest::TearDown();
}

void FreshSessionTest::TearDown() {
  session.reset();
  FreshGameTest::TearDown();
}

void FreshSessionTest::startSession(app::RunOptions options) {
  // The old session must end before another starts on the same data folder.
  session.reset();
  options.headless = true;
  options.dataDir = (dir / "data").string();
  options.content = QT_CONTENT_DIR;
  int exitCode = 0;
  session = app::Session::start(options, nullptr, exitCode);
  ASSERT_TRUE(session) << "the session did not start: exit code " << exitCode;
}

}  // namespace qt_test
