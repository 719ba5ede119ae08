#pragma once
// The fixtures that tests start from. The engine's context (content root and its caches, data
// folder, settings, save key, random source, time, log "once" set, layers) as a new program has
// it, and for tests of the game also the game's class-level state, with a folder of the test's
// own. Tests change the process values only through these (and `useContent`), so whatever one
// test set is gone for the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/runner.h"

namespace qt_test {

/// A new engine context: the shipped content (or `content`) with empty caches, the data folder
/// `dataDir` (empty: none set), default settings, no save key set. For engine tests, which need
/// no game types.
void startFreshEngine(const std::filesystem::path& dataDir = {}, const std::filesystem::path& content = QT_CONTENT_DIR);

/// The process values of a fresh program, as FreshGameTest::SetUp sets them: a fresh engine
/// with the component types registered and the game's class-level fields reset. For fixtures
/// that cannot derive from FreshGameTest.
void startFreshProgram(const std::filesystem::path& dataDir);

/// Reads content from `root` from now on: the content root, with the scene, animator and clip
/// caches emptied.
void useContent(const std::filesystem::path& root);

/// Uses `folder` as the data folder from now on, with the settings store read from it again.
void useDataDir(const std::filesystem::path& folder);

/// Keeps the environment variable `name` unset while the object lives (the save key's, so that
/// tests use the configured key whatever the environment chooses), then puts it back.
class WithoutEnvironment {
public:
  explicit WithoutEnvironment(const char* name);
  ~WithoutEnvironment();
  WithoutEnvironment(const WithoutEnvironment&) = delete;
  WithoutEnvironment& operator=(const WithoutEnvironment&) = delete;

private:
  const char* name_;
  std::optional<std::string> saved_;
};

/// A fresh engine context and `dir`, a new temporary folder, for the time of each test; a fresh
/// context again after it (no data folder), and `dir` removed.
class FreshEngineTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path dir;
};

class FreshGameTest : public FreshEngineTest {
protected:
  /// Registers the component types, makes `dir` with the data folder `dir / "data"`, reads the
  /// shipped content and resets the program state.
  void SetUp() override;
  /// Resets the program state again and removes `dir`, leaving the process values as SetUp found
  /// a fresh program's (the shipped content, no data folder).
  void TearDown() override;
};

/// The same with a headless session of the game (one at a time), ended before TearDown.
class FreshSessionTest : public FreshGameTest {
protected:
  void TearDown() override;
  /// Ends the session running, if any, and starts one with `options` made headless, on the
  /// shipped content and with the data folder `dir / "data"`. Fails the test when it cannot.
  void startSession(app::RunOptions options);
  /// Runs `n` steps of the session.
  void steps(int n) {
    for (int i = 0; i < n; ++i) session->step();
  }

  std::unique_ptr<app::Session> session;
};

}  // namespace qt_test
