// Levels built from files with what the header and the links set up: wind groups and their
// start states, lifts that carry the character, teleporters between map sections, the title,
// ambience and art scene, where the tutorial's hints stand, and how the builder wires lifts,
// wind, fireflies and the boss.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "app/runner.h"
#include "engine/anim/renderers.h"
#include "built_level.h"
#include "elements/box_event.h"
#include "elements/firefly_event.h"
#include "elements/lift_ctrl.h"
#include "elements/lift_platform.h"
#include "elements/transport.h"
#include "elements/wind_switch.h"
#include "elements/wind_switch_manager.h"
#include "engine/audio/audio_backend.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/ui/rect_transform.h"
#include "levels/level_builder.h"
#include "levels/level_info.h"
#include "harness/solution_run.h"
#include "levels/level_run.h"
#include "levels/register_levels.h"
#include "menus/singleton.h"
#include "menus/sound_manager.h"
#include "player/character_float.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/death_event.h"
#include "player/gravity_ctrl.h"
#include "player/map_manager.h"
#include "player/rotate_ctrl.h"

namespace levels_test {
namespace {

namespace fs = std::filesystem;
using namespace engine;

const fs::path kData = kLevelData;

class LevelElementsTest : public BuiltLevelTest {
protected:
  fs::path scratch() const { return fs::temp_directory_path() / ("qt-levels-elements-" + std::to_string(::getpid())); }
};

TEST_F(LevelElementsTest, WindGroupsStartInTheStateTheirLinkGives) {
  struct Case {
    const char* links;
    bool aOn, bOn;
  };
  const Case cases[] = {
      {"", true, false},  // as documented: A starts on, B off
      {"windgroup A off\nwindgroup B on\n", false, true},
      {"windgroup B on\n", true, true},
      {"windgroup A off\n", false, false},
  };
  const std::string base = fileText(kData / "wind_groups.lvl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.links);
    World world;
    build(world, base + c.links, "wind_groups.lvl");
    auto* manager = world.findObjectOfType<game::WindSwitchManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->switchAOn, c.aOn);
    EXPECT_EQ(manager->switchBOn, c.bOn);
    // The streams follow: a brick of a group that is off blows nothing.
    EXPECT_EQ(world.find("Map/WindBrick1")->getComponent<BoxCollider>()->enabled(), c.aOn);
    EXPECT_EQ(world.find("Map/WindBrick2")->getComponent<BoxCollider>()->enabled(), c.bOn);
    EXPECT_EQ(world.find("Map/WindBrick2")->findChild("Wind")->findChild("Gust")->activeSelf(), c.bOn);
  }
}

TEST_F(LevelElementsTest, ALiftCarriesTheCharacterToTheEndOfItsRideAndItStepsOffOntoTheLedge) {
  World world;
  auto& input = world.system<InputSystem>().install<ManualInputBackend>();
  build(world, fileText(kData / "lift_ride.lvl"), "lift_ride.lvl");
  Object& ch = *world.findWithTag("Player");
  auto& up = *world.find("Map/Lift1/UpA")->getComponent<game::LiftPlatform>();
  auto y = [](const Object& o) { return o.transform.position().y; };

  // Off the low floor onto the rising platform of the lift's left column.
  input.setKey(Key::Right, true);
  for (int i = 0; i < 120 && ch.transform.position().x < -0.5f; ++i) world.step();
  input.setKey(Key::Right, false);
  for (int i = 0; i < 30 && !game::CharacterMovement::onGround; ++i) world.step();
  ASSERT_TRUE(game::CharacterStatus::onLift);

  // Every frame of the ride the platform is the parent and carries the character: it stands
  // all along and rises with the platform.
  int frames = 0, dropped = 0;
  for (; frames < 400; ++frames) {
    const float before = y(ch), platformBefore = y(up.object());
    world.step();
    if (!game::CharacterStatus::onLift) break;
    const bool carried = ch.parent() == &up.object() && game::CharacterMovement::onGround &&
                         std::abs((y(ch) - before) - (y(up.object()) - platformBefore)) < 1e-4f;
    if (!carried) ++dropped;
  }
  EXPECT_EQ(dropped, 0) << "of " << frames << " frames";
  EXPECT_NEAR(up.transform().localPosition.y, game::LiftPlatform::kRideEndUp, 0.02f);
  EXPECT_NEAR(y(ch), y(up.object()) + 0.1f + 0.48f, 0.02f) << "standing on the platform at the end of the ride";

  // The ride is over: the level root takes the character back, and it walks off onto the ledge.
  input.setKey(Key::Left, true);
  for (int i = 0; i < 120 && ch.transform.position().x > -1.5f; ++i) world.step();
  input.setKey(Key::Left, false);
  for (int i = 0; i < 30; ++i) world.step();
  EXPECT_EQ(ch.parent(), world.find("Map"));
  EXPECT_NEAR(ch.transform.position().x, -1.5f, 0.1f);
  EXPECT_NEAR(y(ch) - (-0.5f), 0.48f, 0.03f) << "standing on the ledge, whose top is at -0.5";
  EXPECT_TRUE(game::CharacterMovement::onGround);
}

TEST_F(LevelElementsTest, RaysLaterInTheFrameOfATurnSeeTheLevelWhereItNowStands) {
  World world;
  build(world, "grid\n########\n#@....O#\n########\n", "turn.lvl");
  world.find("Map")->getComponent<game::GravityCtrl>()->RotateToRight();
  // The ceiling (y = 1, across) now stands upright at x = 1; nothing stood right of (0, 2) before.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vec3(0, 2, 0), Vec3(1, 0, 0), 10.0f, Layers::mask({"Brick"}), &hit));
  EXPECT_EQ(hit.object(), world.find("Map/BrickRun1"));
  EXPECT_NEAR(hit.distance, 0.5f, 1e-4f);
}

TEST_F(LevelElementsTest, ATeleporterSendsTheCharacterToAnotherMapSectionAndTheCameraFollows) {
  World world;
  auto& input = world.system<InputSystem>().install<ManualInputBackend>();
  game::Transport::transported = true;  // as a teleport of an earlier level may leave it
  build(world, fileText(kData / "sections.lvl"), "sections.lvl");
  EXPECT_FALSE(game::Transport::transported) << "a new level starts with every teleporter armed";
  Object* map = world.find("Map");
  Object* second = world.find("Map2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->transform.position(), Vec3(game::kSectionSpacing, 0, 0));
  Object* arrival = world.find("Map2/Destination1");
  ASSERT_NE(arrival, nullptr);
  EXPECT_EQ(world.find("Map/Teleporter1")->getComponent<game::Transport>()->destination.get(), arrival);
  const auto& maps = map->getComponent<game::MapManager>()->maps;
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[1]._map.get(), second);
  ASSERT_NE(world.findWithTag("RotationHelper"), nullptr);

  Object& backdrop = world.createObject("Scenery");  // as an art scene's root
  backdrop.tag = "Scene";
  backdrop.transform.setPosition(Vec3(0, 0, 5));

  Object& ch = *world.findWithTag("Player");
  input.setKey(Key::Right, true);
  for (int i = 0; i < 200 && game::GravityCtrl::currentMap.get() != second; ++i) world.step();
  input.setKey(Key::Right, false);
  ASSERT_EQ(game::GravityCtrl::currentMap.get(), second);
  EXPECT_EQ(ch.parent(), second);
  EXPECT_NEAR(ch.transform.position().x, arrival->transform.position().x, 0.05f);
  EXPECT_EQ(world.findWithTag("MainCamera")->transform.position(), Vec3(game::kSectionSpacing, 0, -10));
  EXPECT_EQ(world.findWithTag("RotationHelper")->transform.position(), Vec3(game::kSectionSpacing, 0, 0));
  EXPECT_EQ(backdrop.transform.position(), Vec3(game::kSectionSpacing, 0, 5)) << "the background stands behind it";
  for (int i = 0; i < 5; ++i) world.step();
  EXPECT_EQ(ch.parent(), second) << "the level root keeps the character in the section it is in";

  // A turn turns every section about its own root, so one gravity direction holds in all.
  map->getComponent<game::GravityCtrl>()->RotateToRight();
  EXPECT_EQ(second->transform.rotation(), map->transform.rotation());
  EXPECT_NE(map->transform.rotation(), Quat(1, 0, 0, 0));
}

TEST_F(LevelElementsTest, ASolutionCrossesMapSectionsToThePortal) {
  const game::LevelRunReport r = game::runSolution(kData / "sections.lvl", kData / "sections.solution", scratch());
  EXPECT_TRUE(r.passed()) << r.problem << "\n" << r.trail;
  EXPECT_GT(r.endX, game::kSectionSpacing - 4.5f) << "in the second section";
}

TEST_F(LevelElementsTest, TheHeadersTitleAmbienceAndArtSceneReachTheBuiltLevel) {
  World world;
  auto& audio = RecordingAudioBackend::installNew();
  game::Singleton<game::SoundManager>::resetClassState();
  const game::LevelParse parsed = game::parseLevel(
      "world 2\nlevel 3\ntitle LEVEL_2_3\nambience rain\nart 96\ngrid\n########\n#@...O.#\n########\n", "header.lvl");
  ASSERT_TRUE(parsed.ok());
  const int level = levelIndex(parsed.level);
  // The level loads as the game loads it: with the shared scene and its world's art scene.
  world.setSceneCount(100);
  world.setSceneLoader([&](int index, int) {
    if (index == level) return game::buildLevel(parsed);
    const Json art = {{"name", "Art" + std::to_string(index)}, {"tag", "Scene"}};
    return SceneFiles::loadJson({{"objects", Json::array({index == 99 ? Json{{"name", "Shared"}} : art})}}, "scene");
  });
  world.loadScene(level);
  world.loadScene(99, true);
  world.loadScene(game::layout::artSceneOfWorld(1, 100), true);
  world.step();
  world.step();

  game::LevelInfo* info = game::LevelInfo::current();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->title, "LEVEL_2_3");
  std::vector<int> loaded;
  for (const LoadedScene& s : world.loadedScenes()) loaded.push_back(s.buildIndex);
  EXPECT_EQ(loaded, (std::vector<int>{level, 99, 96})) << "the level's own art scene in place of its world's";
  EXPECT_NE(world.find("Art96"), nullptr);
  EXPECT_EQ(world.find("Art" + std::to_string(game::layout::artSceneOfWorld(1, 100))), nullptr);
  ASSERT_FALSE(audio.voices().empty());
  EXPECT_EQ(audio.voices().back().resourceName, "Musics/rain");
  EXPECT_TRUE(audio.voices().back().loop);
}

TEST_F(LevelElementsTest, TutorialHintsStandWhereThePlayAreaNeverIs) {
  struct Case {
    const char* name;
    fs::path file;
    bool above;  // the hints take the band above the level, else the one left of it
  };
  const Case cases[] = {
      {"the first level: as tall as the view", fs::path(QT_CONTENT_DIR) / "levels" / "1-01.lvl", false},
      {"a low level that turns, and lies on its side", kData / "tutorial.lvl", false},
      {"a low level that never turns", kData / "tutorial_flat.lvl", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    const game::LevelParse parsed = game::loadLevelFile(c.file);
    ASSERT_TRUE(parsed.ok());
    build(world, fileText(c.file), c.file.string());
    const game::LevelFile& lv = parsed.level;
    Object* hints = world.find("TutorHints");
    ASSERT_NE(hints, nullptr);
    ASSERT_EQ(hints->children().size(), lv.steps.size());
    for (Object* hint : hints->children()) {
      const auto* rect = hint->getComponent<RectTransform>();
      // The hint's band in view units around the level root (16 x 9, from the bottom left).
      const Vec2 lo = rect->anchorMin * Vec2(16, 9) - Vec2(8, 4.5f), hi = rect->anchorMax * Vec2(16, 9) - Vec2(8, 4.5f);
      EXPECT_EQ(lo.y > 0, c.above) << hint->name;
      EXPECT_GT(hi.x - lo.x, 2.0f) << "room for the text";
      int covered = 0;
      for (int r = 0; r < lv.height(); ++r)
        for (int col = 0; col < lv.width(); ++col) {
          if (lv.sections[0].grid[static_cast<size_t>(r)][static_cast<size_t>(col)] == '.') continue;
          Vec2 p = lv.cellCentre(col, r);
          for (int turn = 0; turn < (lv.rotation ? 4 : 1); ++turn, p = Vec2(-p.y, p.x))
            if (p.x + 0.5f > lo.x && p.x - 0.5f < hi.x && p.y + 0.5f > lo.y && p.y - 0.5f < hi.y) ++covered;
        }
      EXPECT_EQ(covered, 0) << hint->name << " covers cells of the play area";
    }
  }
}

TEST_F(LevelElementsTest, TheBuilderWiresLiftsWindFirefliesAndTheBoss) {
  World world;
  build(world, fileText(kData / "all_links.lvl"), "all_links.lvl");
  auto path = [&](const std::string& p) {
    Object* o = world.find(p);
    EXPECT_NE(o, nullptr) << p;
    return o;
  };
  // The lift stands on the corner right of its cell, waits for its switches in link order and
  // has its platforms from the prefab.
  Object* lift = path("Map/Lift1");
  ASSERT_NE(lift, nullptr);
  EXPECT_EQ(lift->transform.localPosition, Vec3(-4.0f, 0.5f, 0));  // cell (3, 5), centred at (-4.5, -2)
  const auto& ctrl = *lift->getComponent<game::LiftCtrl>();
  ASSERT_EQ(ctrl.switches.size(), 2u);
  EXPECT_EQ(ctrl.switches[0].get(), path("Map/LiftSwitch2"));
  EXPECT_EQ(ctrl.switches[1].get(), path("Map/LiftSwitch1"));
  EXPECT_FALSE(ctrl.isRunning);
  EXPECT_EQ(ctrl.beltsUp.size(), 2u);
  EXPECT_EQ(ctrl.beltsDown.size(), 2u);

  // Wind: each brick in its group's list, turned to blow its way; the switch follows brick 1.
  auto* wind = world.findObjectOfType<game::WindSwitchManager>();
  ASSERT_NE(wind, nullptr);
  EXPECT_EQ(&wind->object(), world.findWithTag("Player"));
  ASSERT_EQ(wind->brickTypeA.size(), 1u);
  ASSERT_EQ(wind->brickTypeB.size(), 1u);
  EXPECT_EQ(wind->brickTypeA[0].get(), path("Map/WindBrick1"));
  EXPECT_EQ(wind->brickTypeB[0].get(), path("Map/WindBrick2"));
  ASSERT_EQ(wind->switchTypeA.size(), 1u);
  EXPECT_EQ(wind->switchTypeA[0].get(), path("Map/WindSwitch1"));
  EXPECT_TRUE(wind->switchTypeB.empty());
  EXPECT_TRUE(path("Map/WindSwitch1")->getComponent<game::WindSwitch>()->isSwitchA);
  EXPECT_NEAR(path("Map/WindBrick1")->transform.eulerAngles().z, 90.0f, 1e-3f);
  EXPECT_NEAR(std::abs(path("Map/WindBrick2")->transform.eulerAngles().z), 180.0f, 1e-3f);
  EXPECT_TRUE(wind->switchAOn);
  EXPECT_TRUE(wind->switchBOn);

  // The trigger releases the level's one swarm, which waits inactive at the level root.
  Object* swarm = world.find("Map")->findChild("Fireflies");
  ASSERT_NE(swarm, nullptr);
  EXPECT_FALSE(swarm->activeSelf());
  EXPECT_EQ(path("Map/FireflyTrigger1")->getComponent<game::FireflyEvent>()->fireflies.get(), swarm);

  // The boss is the one the level root's turn snaps, and its portal stands where the grid says.
  Object* boss = path("Map/Boss1");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(world.find("Map")->getComponent<game::RotateCtrl>()->boss.get(), boss);
  EXPECT_EQ(path("Map/BossPortal1")->transform.localPosition, Vec3(4.5f, 2.0f, 0));
  EXPECT_EQ(world.find("Map/Portal1"), nullptr);
}

// A turn slides a box along its track to the stop at its lower end, whatever else lies on the
// track's line: a stop inside the wall, a star on the track, the character beside it. A post is
// drawn only where its cell is free: in a wall or on the start the stop works unseen.
TEST_F(LevelElementsTest, ATurnedBoxStopsAtTheEndOfItsTrackWhateverLiesBeyond) {
  struct Case {
    const char* what;
    const char* row;  // the box's row; its track is columns 3 to 5, its stops 2 and 6
    bool right;
    bool leftPostShown, rightPostShown;
  };
  const Case cases[] = {
      {"stop inside the wall, turned right", "#@..B.##", true, true, false},
      {"stop inside the wall, turned left", "##..B.@#", false, true, false},
      {"star on the track", "#@.*B..#", false, true, true},
      {"character at the stop", "#.@.B..#", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    build(world, std::string("rotation yes\ngrid\n########\n#.....O#\n") + c.row + "\n########\n", "box.lvl");
    EXPECT_EQ(world.find("Map/BoxTrack1/StopLeft")->getComponent<SpriteRenderer>()->enabled(), c.leftPostShown);
    EXPECT_EQ(world.find("Map/BoxTrack1/StopRight")->getComponent<SpriteRenderer>()->enabled(), c.rightPostShown);
    auto* gravity = world.find("Map")->getComponent<game::GravityCtrl>();
    c.right ? gravity->RotateToRight() : gravity->RotateToLeft();
    for (int i = 0; i < 300; ++i) world.step();
    // The box's own x along its track, from the track's middle cell: the track is -1 to 1.
    const float x = world.find("Map/BoxTrack1/Box")->transform.localPosition.x;
    EXPECT_GE(x, -1.05f) << "the box left its track";
    EXPECT_LE(x, 1.05f) << "the box left its track";
  }
}

TEST_F(LevelElementsTest, AFallThroughAHoleInTheBorderEndsInDeathInsteadOfFallingForever) {
  World world;
  build(world, "rotation no\ngrid\n########\n#@....O#\n#.######\n", "hole.lvl");
  auto* death = world.findWithTag("Player")->getComponent<game::DeathEvent>();
  for (int i = 0; i < 600 && !death->runDeath; ++i) world.step();
  EXPECT_TRUE(death->runDeath);
}


TEST_F(LevelElementsTest, ATurnUnderACharacterOnJellyStartsAFallThatKillsLikeAnyOther) {
  // Standing on jelly in the bottom left corner: one turn drops it five cells onto the old right
  // wall (bricks), the other leaves it on the old left wall at once.
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right ? "turned right" : "turned left");
    World world;
    build(world, "grid\n########\n#.....O#\n#......#\n#......#\n#......#\n#......#\n#@.....#\n#%%%%%%#\n########\n",
          "jelly_turn.lvl");
    for (int i = 0; i < 30; ++i) world.step();
    ASSERT_TRUE(game::CharacterStatus::onJelly);
    auto* gravity = world.find("Map")->getComponent<game::GravityCtrl>();
    right ? gravity->RotateToRight() : gravity->RotateToLeft();
    auto* death = world.findWithTag("Player")->getComponent<game::DeathEvent>();
    for (int i = 0; i < 240 && !death->runDeath; ++i) world.step();
    EXPECT_EQ(death->runDeath, right);
  }
}

TEST_F(LevelElementsTest, AStreamRunningIntoABrickLetsTheCharacterGoWhereItMeetsIt) {
  // The stream of the wind brick blows right along the middle row; a brick stands in it two
  // cells on. The character rises into the stream, is carried to the brick, then drifts on up to
  // the ceiling and rests there, free to turn.
  World world;
  build(world, "floating yes\ngrid\n########\n#.....O#\n#......#\n#W.#...#\n#.@....#\n########\n", "wind_brick.lvl");
  Object& ch = *world.findWithTag("Player");
  bool carried = false;
  for (int i = 0; i < 240; ++i) {
    world.step();
    carried = carried || game::CharacterStatus::inWind;
  }
  EXPECT_TRUE(carried);
  EXPECT_FALSE(game::CharacterStatus::inWind);
  EXPECT_FALSE(game::CharacterFloat::floating) << "resting under the ceiling";
  // The brick's left face is at x = -1; the capsule (radius 0.35) stays left of it, below the top row.
  EXPECT_LT(ch.transform.position().x, -1.0f - 0.35f);
  EXPECT_NEAR(ch.transform.position().y, 2.0f, 0.1f);
}

}  // namespace
}  // namespace levels_test
