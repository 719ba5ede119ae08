#pragma once
// The fixture that tests of the game start from: the engine's context (content root and its
// caches, data folder, settings, save key, random source, time) and the game's class-level
// state as a new program has them, with a data folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/runner.h"

namespace qt_test {

class FreshGameTest : public ::testing::Test {
protected:
  /// Registers the component types, makes `dir` (a new temporary folder) with the data folder
  /// `dir / "data"`, reads the shipped content and resets the program state.
  void SetUp() override;
  /// Resets the program state again and removes `dir`, leaving the process values as SetUp found
  /// a fresh program's (the shipped content, no data folder).
  void TearDown() override;

  std::filesystem::path dir;
};

/// The same with a headless session of the game (one at a time), ended before TearDown.
class FreshSessionTest : public FreshGameTest {
protected:
  void TearDown() override;
  /// Ends the session running, if any, and starts one with `options` made headless, on the
  /// shipped content and with the data folder `dir / "data"`. Fails the test when it cannot.
  void startSession(app::RunOptions options);

  std::unique_ptr<app::Session> session;
};

/// Reads content from `root` from now on: the content root, with the scene, animator and clip
/// caches emptied.
void useContent(const std::filesystem::path& root);

/// The process values of a fresh program, as FreshGameTest::SetUp sets them, with data folder
/// `dataDir` (empty: none set). For fixtures that cannot derive from FreshGameTest.
void startFreshProgram(const std::filesystem::path& dataDir);

}  // namespace qt_test
