// The element prefabs as data: they load together without a problem, and their layers keep
// trigger volumes out of the ground rays while every ray still sees what it must.
#include <filesystem>
#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "elements/boss_event.h"
#include "elements_fixture.h"
#include "engine/anim/renderers.h"
#include "engine/content/scene_file.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "player/character_movement.h"

namespace elements_test {
namespace {

// The sorting orders of every renderer under `o`.
std::vector<int> sortingOrders(Object& o) {
  std::vector<int> out;
  for (const SpriteRenderer* r : o.getComponents<SpriteRenderer>()) out.push_back(r->sortingOrder);
  for (const MeshRenderer* r : o.getComponents<MeshRenderer>()) out.push_back(r->sortingOrder);
  for (Object* child : o.children())
    for (int order : sortingOrders(*child)) out.push_back(order);
  return out;
}

// The prefabs of the level elements (the character's, the level root's and the menus' are not).
const char* const kElementPrefabs[] = {
    "brick", "ice", "jelly", "sand_brick", "sand_crumble", "rope_brick", "spike", "sky_wall", "star",
    "exit_portal", "box", "wind_brick", "wind_switch", "lift", "lift_switch", "firefly_trigger",
    "firefly_swarm", "boss", "boss_portal", "teleporter", "teleport_destination", "tutorial", "tutor_step",
    "tutor_start", "background", "grass", "animated_strip"};

class ElementsPrefabTest : public ElementsFixture {};

TEST_F(ElementsPrefabTest, EveryElementLoadsAndRunsTogetherWithoutAProblem) {
  LogCapture log;
  load("all_elements");
  step(300);
  EXPECT_EQ(log.text().find("warning"), std::string::npos) << log.text();
  EXPECT_EQ(log.text().find("error"), std::string::npos) << log.text();
}

TEST_F(ElementsPrefabTest, TriggerVolumesLieOnLayersThatTheGroundRaysDoNotSee) {
  load("all_elements");
  const uint32_t ground = player().getComponent<CharacterMovement>()->lm.bits();
  const uint32_t bossGround = at("Map/Boss").getComponent<BossEvent>()->lm.bits();
  EXPECT_EQ(ground, Layers::mask({"Default", "Brick", "Box"}));
  EXPECT_EQ(bossGround, ground);
  for (const char* name : kElementPrefabs) {
    SCOPED_TRACE(name);
    Object* root = SceneFiles::instantiatePrefab(name);
    ASSERT_NE(root, nullptr);
    std::function<void(Object&)> visit = [&](Object& o) {
      for (Collider* c : o.getComponents<Collider>()) {
        const bool seen = (ground >> o.layer) & 1u;
        if (c->isTriggerVolume()) {
          EXPECT_FALSE(seen) << o.path() << " is a volume on layer " << Layers::name(o.layer);
        } else {
          EXPECT_TRUE(seen) << o.path() << " is solid on layer " << Layers::name(o.layer);
        }
        EXPECT_LE(o.getComponents<Collider>().size(), 1u) << o.path() << ": one layer serves one collider";
      }
      for (Object* child : o.children()) visit(*child);
    };
    visit(*root);
    world.destroy(*root);
  }
}

// The character walks and falls through stars, portals, switches and the like: it must not be
// drawn behind them. The fireflies' glow is meant to pass over it.
TEST_F(ElementsPrefabTest, TheCharactersAreDrawnInFrontOfTheElementsTheyPass) {
  for (const char* character : {"player", "floating_player"}) {
    SCOPED_TRACE(character);
    Object* c = SceneFiles::instantiatePrefab(character);
    ASSERT_NE(c, nullptr);
    const std::vector<int> own = sortingOrders(*c);
    ASSERT_FALSE(own.empty());
    const int front = *std::min_element(own.begin(), own.end());
    for (const char* name : kElementPrefabs) {
      if (name == std::string_view("firefly_swarm")) continue;
      Object* root = SceneFiles::instantiatePrefab(name);
      ASSERT_NE(root, nullptr) << name;
      for (int order : sortingOrders(*root)) EXPECT_LT(order, front) << name;
      world.destroy(*root);
    }
    world.destroy(*c);
  }
}

}  // namespace
}  // namespace elements_test
