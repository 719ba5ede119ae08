#pragma once
// Fixture scenes for the level elements' tests: tests/data/elements/<name>.json loaded as the
// scene of a chosen build index, over the game's own prefabs and animators, with a save file in
// a fresh data folder, recorded sound and a manual input backend. The program-wide state of the
// player and the elements starts as it does when the program starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/fresh_game.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/physics/physics.h"
#include "flow/level.h"
#include "flow/save_data.h"

namespace elements_test {

using namespace engine;
using namespace game;

class ElementsFixture : public qt_test::FreshGameTest {
protected:
  void SetUp() override;

  /// Loads the fixture scene `name` as the scene with build index `buildIndex` (a level: 3 to
  /// 92) and runs its first frame.
  void load(const std::string& name, int buildIndex = 10);
  void step(int frames = 1);

  /// The active object at a path from the scene's top ("Map/Star1"); fails the test when missing.
  Object& at(const std::string& path);
  template <class T>
  T& get(const std::string& path) {
    T* c = at(path).getComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }

  /// The character (the object tagged "Player"), wherever it is parented.
  Object& player();
  /// Places an object at a world position and lets the physics see it there now.
  void placeAt(Object& o, Vec3 world);
  /// Sets the gravity direction without turning the level, and keeps the level from turning
  /// (an upright device would turn it back from directions 0 and 2).
  void setGravity(int direction);
  /// Steers the character: -1 left, 0 stand, +1 right.
  void walk(int direction);

  SaveData& save();
  /// The level records as the save file holds them now (empty when it cannot be read).
  std::vector<Level> savedFile() const;
  /// The record of the level loaded, as the save file holds it.
  Level savedRecord() const;
  /// Names of the effect clips the sound manager has played, in order.
  std::vector<std::string> effects() const;

  World world;
  ManualInputBackend* input = nullptr;
  RecordingAudioBackend* audio = nullptr;
  int buildIndex = -1;
};

}  // namespace elements_test
