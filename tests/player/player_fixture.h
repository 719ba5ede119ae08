#pragma once
// A small level for the player's tests: the level root and the player from their prefabs, bricks
// on the level grid, a manual input backend and the program-wide player state reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "flow/program_state.h"
#include "elements/boss_event.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/physics/physics.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "flow/ui_manager.h"
#include "menus/sound_manager.h"
#include "player/character_float.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/death_event.h"
#include "player/gravity_ctrl.h"
#include "player/move_panel_manager.h"
#include "player/rotate_ctrl.h"

namespace player_test {

using namespace engine;
using namespace game;

class PlayerFixture : public qt_test::FreshGameTest {
protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    // The boss and the menu manager are not registered by their own modules yet.
    if (!Registry::instance().find<BossEvent>()) Registry::instance().add<BossEvent>("BossEvent");
    if (!Registry::instance().find<UIManager>()) Registry::instance().add<UIManager>("UIManager");
    input = &world.system<InputSystem>().install<ManualInputBackend>();
  }

  /// The level root (from its prefab) at the origin.
  Object& map() {
    if (!map_) map_ = SceneFiles::instantiatePrefab("level_root");
    return *map_.get();
  }

  /// A box collider on layer "Brick" under the level root, centred at (x, y) in level axes.
  Object& brick(float x, float y, const std::string& tag = "Untagged", Vec3 size = Vec3(1.0f)) {
    Object& o = world.createObject("Brick", &map());
    o.tag = tag;
    o.layer = Layers::fromName("Brick");
    o.transform.localPosition = Vec3(x, y, 0);
    world.beginBuild();
    o.addComponent<BoxCollider>()->size = size;
    world.endBuild();
    world.activateNew(o);
    world.system<Physics>().syncTransforms();
    return o;
  }

  /// A row of bricks from x0 to x1 (cell centres) at height y.
  void floor(float x0, float x1, float y, const std::string& tag = "Untagged") {
    for (float x = x0; x <= x1 + 0.01f; x += 1) brick(x, y, tag);
  }

  /// A prefab placed under the level root at `position`.
  Object& place(const std::string& prefab, Vec3 position, Object* parent = nullptr) {
    Object* o = SceneFiles::instantiatePrefab(prefab, parent ? parent : &map());
    EXPECT_NE(o, nullptr) << prefab;
    o->transform.setPosition(position);
    world.system<Physics>().syncTransforms();
    return *o;
  }

  /// The ordinary character standing at rest height on a floor whose top is at `floorTop`.
  Object& playerOn(float x, float floorTop) { return place("player", Vec3(x, floorTop + kRestHeight, 0)); }

  /// The touch-panel manager (from its prefab).
  MovePanelManager& panels() {
    if (!panels_) panels_ = SceneFiles::instantiatePrefab("move_panels");
    return *panels_->getComponent<MovePanelManager>();
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step();
  }

  static void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
  }

  /// How high the character's object stands above the floor it rests on.
  static constexpr float kRestHeight = 0.48f;

  World world;
  ManualInputBackend* input = nullptr;

private:
  ObjectRef map_, panels_;
};

}  // namespace player_test
