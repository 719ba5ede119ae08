#pragma once
// The fixture that tests of the game start from: the engine's context (content root and its
// caches, data folder, settings, save key, random source, time) and the game's class-level
// state as a new program has them, with a data folder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>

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

/// Reads content from `root` from now on: the content root, with the scene, animator and clip
/// caches emptied.
void useContent(const std::filesystem::path& root);

/// The process values of a fresh program, as FreshGameTest::SetUp sets them, with data folder
/// `dataDir` (empty: none set). For fixtures that cannot derive from FreshGameTest.
void startFreshProgram(const std::filesystem::path& dataDir);

}  // namespace qt_test
