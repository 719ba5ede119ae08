// Physics: ray casts, colliders that follow their objects, the character controller's moves and
// trigger events.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/physics/geometry.h"
#include "engine/physics/physics.h"

using namespace engine;

namespace {

// Places colliders and characters by hand and checks what rays hit, where moves end and which
// trigger events a step sends. TriggerLog writes each event it receives into this list, stamped
// with the frame, so that order and timing can be compared as text. The fixture's helpers build a
// collider completely before activating it, and the tests then move objects and step the world.
// Changes to transforms reach the colliders at a step or through syncTransforms, and trigger
// events are sent during a step. The last test leaves the world out and checks the sweep
// arithmetic alone.
std::vector<std::string> g_triggers;  // "<frame> <receiver> <enter|stay|exit> <other>"

class TriggerLog : public Component, public TriggerHandler {
public:
  bool destroyOtherOnEnter = false;
  void onTriggerEnter(Collider& other) override {
    record("enter", other);
    // The event is recorded before the destruction, so the enter line comes ahead of any exit that
    // the destruction causes.
    if (destroyOtherOnEnter) world().destroy(other.object());
  }
  void onTriggerStay(Collider& other) override { record("stay", other); }
  void onTriggerExit(Collider& other) override { record("exit", other); }

private:
  void record(const char* kind, Collider& other) {
    g_triggers.push_back(std::to_string(Time::frameCount()) + " " + object().name + " " + kind + " " +
                         other.object().name);
  }
};

class PhysicsTest : public ::testing::Test {
protected:
  void SetUp() override {
    registerPhysicsTypes();
    Registry::instance().add<TriggerLog>("TestTriggerLog");
    // The layers these cases name; the engine itself names only Default, Ignore Raycast and UI.
    Layers::define(9, "Brick");
    Layers::define(10, "Trigger");
    g_triggers.clear();
  }

  BoxCollider& box(const std::string& name, Vec3 position, Vec3 size, bool trigger = false, Object* parent = nullptr) {
    Object& o = world.createObject(name, parent);
    o.transform.localPosition = position;
    // The component is filled in while building is in progress, so it becomes active with its
    // final size and trigger flag rather than with the defaults.
    world.beginBuild();
    auto* b = o.addComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    world.endBuild();
    world.activateNew(o);
    return *b;
  }

  // Makes a capsule of radius 0.4 and height 1, centred on the object, so its straight middle part
  // reaches 0.1 up and down from the centre. At rest on a floor the centre is half the height plus
  // the skin above it: 0.52 with the default skin.
  CharacterController& character(const std::string& name, Vec3 position, float skin = 0.02f) {
    Object& o = world.createObject(name);
    o.transform.localPosition = position;
    world.beginBuild();
    auto* c = o.addComponent<CharacterController>();
    c->radius = 0.4f;
    c->height = 1.0f;
    c->skinWidth = skin;
    world.endBuild();
    world.activateNew(o);
    return *c;
  }

  // Adds the log to an object that is already active; the returned reference lets a test set its
  // flag before the next step.
  TriggerLog& log(Object& o) { return *o.addComponent<TriggerLog>(); }

  // The name of what a ray hits and at what distance ("" and -1 for nothing).
  std::pair<std::string, float> ray(Vec3 origin, Vec3 dir, float maxDistance = Physics::kInfinity,
                                    uint32_t mask = Layers::kDefaultRaycast) {
    RaycastHit hit;
    if (!Physics::Raycast(origin, dir, maxDistance, mask, &hit)) return {"", -1.0f};
    return {hit.object()->name, hit.distance};
  }

  World world;
};

}  // namespace

TEST_F(PhysicsTest, RaysReportTheNearestColliderThatTheyMaySee) {
  // Along x the boxes' near faces lie at 1.5 for Trigger, 3 for Off, 4.25 for Inactive, 5.5 for
  // Brick and 7.5 for Wall. Each case removes some of them by state or mask, so its distance tells
  // which collider answered.
  box("Inside", {0, 0, 0}, {1, 1, 1});
  box("Trigger", {2, 0, 0}, {1, 1, 1}, true).object().layer = Layers::fromName("Trigger");
  box("Off", {3.5f, 0, 0}, {1, 1, 1}).setEnabled(false);
  box("Inactive", {4.5f, 0, 0}, {0.5f, 1, 1}).object().setActive(false);
  box("Brick", {6, 0, 0}, {1, 1, 1}).object().layer = Layers::fromName("Brick");
  box("Wall", {8, 0, 0}, {1, 1, 1});
  character("Player", {0, 3, 0});
  // The default mask lets rays see the Trigger layer; the bit is taken out where a case wants to
  // look behind that box.
  const uint32_t notTriggers = Layers::kDefaultRaycast & ~Layers::mask({"Trigger"});
  const uint32_t defaultOnly = Layers::mask({"Default"});

  struct Case {
    const char* what;
    Vec3 origin, dir;
    float maxDistance;
    uint32_t mask;
    std::string expected;
    float distance;
  };
  const Case cases[] = {
      {"skips the box around its origin and reports a trigger", {0, 0, 0}, {1, 0, 0}, Physics::kInfinity,
       Layers::kDefaultRaycast, "Trigger", 1.5f},
      {"any direction length", {0, 0, 0}, {2, 0, 0}, 100, Layers::kDefaultRaycast, "Trigger", 1.5f},
      {"passes switched-off and inactive colliders", {0, 0, 0}, {1, 0, 0}, 100, notTriggers, "Brick", 5.5f},
      {"filters by layer mask", {0, 0, 0}, {1, 0, 0}, 100, defaultOnly, "Wall", 7.5f},
      {"reaches exactly its length", {0, 0, 0}, {1, 0, 0}, 7.5f, defaultOnly, "Wall", 7.5f},
      {"stops short", {0, 0, 0}, {1, 0, 0}, 7.49f, defaultOnly, "", -1},
      {"reads authored gaps exactly", {8, 0.95f, 0}, {0, -1, 0}, 16, Layers::kDefaultRaycast, "Wall", 0.45f},
      {"hits a character's capsule from outside", {-3, 3.05f, 0}, {1, 0, 0}, 16, Layers::kDefaultRaycast, "Player",
       2.6f},
      {"not from inside it", {0, 3, 0}, {0, -1, 0}, 16, Layers::kDefaultRaycast, "Inside", 2.5f},
      {"misses where nothing is", {0, 0, 3}, {0, 0, 1}, Physics::kInfinity, Layers::kAll, "", -1},
  };
  for (const Case& c : cases) {
    // The reported distance is in world units whatever the length of the direction: a direction of
    // (2, 0, 0) still gives 1.5 to the trigger, not 0.75.
    const auto [name, distance] = ray(c.origin, c.dir, c.maxDistance, c.mask);
    EXPECT_EQ(name, c.expected) << c.what;
    EXPECT_NEAR(distance, c.distance, 1e-6) << c.what;
  }
  // The ground test's standing band starts at exactly 0.45: rounding must not take a hair off.
  EXPECT_EQ(ray({8, 0.95f, 0}, {0, -1, 0}, 16).second, 0.45f);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 100, defaultOnly, &hit));
  EXPECT_EQ(hit.point, Vec3(7.5f, 0, 0));
  // The normal points out of the struck face, back towards the origin of the ray.
  EXPECT_EQ(hit.normal, Vec3(-1, 0, 0));

  // Switched on again, a collider is hit at once, where its object now is.
  Object* off = world.find("Off");
  // The object is moved while its collider is off, and neither a step nor a sync follows. Enabling
  // alone must therefore take up the new position, which puts its near face at 0.5.
  off->transform.localPosition = {1, 0, 0};
  off->getComponent<BoxCollider>()->setEnabled(true);
  EXPECT_EQ(ray({0, 0, 0}, {1, 0, 0}, 100, notTriggers).first, "Off");
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, 100)) << "a ray needs a direction";
}

TEST_F(PhysicsTest, CollidersFollowTheirObjectsWhenMovedTurnedReparentedAndScaled) {
  Object& map = world.createObject("Map");
  box("Brick", {2, 0, 0}, {1, 1, 1}, false, &map);
  Object& other = world.createObject("Other");
  other.transform.localPosition = {10, 0, 0};
  // Parked far below until the last part, so that it does not meet the rays cast before then.
  BoxCollider& slab = box("Slab", {0, -20, 0}, {2, 0.2f, 1});

  map.transform.rotate({0, 0, 90});  // the level turns a quarter: the brick goes to (0, 2)
  world.step();
  // The turned brick is centred at y = 2 with its top at 2.5, so a ray starting at 5 travels 2.5.
  EXPECT_NEAR(ray({0, 5, 0}, {0, -1, 0}, 10).second, 2.5f, 1e-5);
  EXPECT_EQ(ray({3, 0, 0}, {-1, 0, 0}, 10).first, "") << "nothing is left where the brick was";

  // With false the brick keeps its local position (2, 0) instead of its world position, and under
  // a parent at (10, 0) that becomes (12, 0).
  world.find("Brick")->transform.setParent(&other, false);  // now at (12, 0)
  world.step();
  EXPECT_NEAR(ray({12, 5, 0}, {0, -1, 0}, 10).second, 4.5f, 1e-5);

  // The parent's scale stretches the local offset as well as the size: 10 + 2 * 2 = 14, with faces
  // one unit from the centre. The top is then at 1, giving 4 from y = 5, and the left face at 13,
  // giving 0.1 from 12.9.
  other.transform.localScale = {2, 2, 2};  // at (14, 0), two units wide and high
  Physics& physics = world.system<Physics>();
  physics.syncTransforms();  // seen before the next step
  EXPECT_NEAR(ray({14, 5, 0}, {0, -1, 0}, 10).second, 4.0f, 1e-5);
  EXPECT_NEAR(ray({12.9f, 0, 0}, {1, 0, 0}, 10).second, 0.1f, 1e-5);

  // A box turned by an eighth: the ray meets its slanted top face.
  slab.object().transform.setEulerAngles({0, 0, 45});
  slab.object().transform.localPosition = {0, 0, 0};
  physics.syncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.5f, 5, 0}, {0, -1, 0}, 10, Layers::kAll, &hit));
  // The top face lies 0.1 from the centre along a normal of (-0.707, 0.707), so its line is y = x
  // + 0.1 * sqrt(2). At x = 0.5 that is about 0.641, and the ray from 5 travels about 4.359.
  EXPECT_NEAR(hit.distance, 5 - (0.5f + 0.1f * std::sqrt(2.0f)), 1e-5);
  EXPECT_NEAR(hit.normal.x, -std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(hit.normal.y, std::sqrt(0.5f), 1e-5);
}

TEST_F(PhysicsTest, CharacterSlidesAlongWallsFloorsAndCeilingsAndNeverPassesThrough) {
  // The height a character's centre keeps above a floor whose top is at 0: half the capsule's
  // height plus the skin.
  constexpr float kSkin = 0.02f, kRest = 0.5f + kSkin;  // capsule radius 0.4, height 1
  box("Floor", {0, -0.5f, 0}, {60, 1, 1});
  box("Wall", {3, 4, 0}, {1, 8, 1});
  box("Ceiling", {-6, 2.5f, 0}, {4, 1, 1});
  box("Thin", {-12, 2, 0}, {0.05f, 4, 1});
  box("Shelf", {-20, 0.05f, 0}, {1, 0.1f, 1});  // a ledge a quarter of the radius high
  box("Step", {-24, 0.3f, 0}, {1, 0.6f, 1});    // too high to slide over
  box("Zone", {-3, 1, 0}, {1, 2, 1}, true);    // triggers do not block

  struct Case {
    const char* what;
    Vec3 start, step;
    int frames;
    Vec3 end;
    CollisionFlags last;
  };
  // Most rows push further than the space allows, so the end position shows where the obstacle
  // stopped the capsule. The wall row asks for 4 units and gets 2.08: the face at 2.5, less the
  // radius 0.4 and the skin 0.02. The ceiling slide keeps its whole 2 units along x while its
  // upward part is blocked.
  const Case cases[] = {
      {"walks into a wall and stops a skin short", {0, kRest, 0}, {0.1f, 0, 0}, 40, {2.5f - 0.4f - kSkin, kRest, 0},
       CollisionFlags::Sides},
      {"falls along a wall onto the floor", {2, 4, 0}, {0.1f, -0.1f, 0}, 60, {2.5f - 0.4f - kSkin, kRest, 0},
       CollisionFlags::Sides | CollisionFlags::Below},
      {"jumps into a ceiling", {-6, kRest, 0}, {0, 0.2f, 0}, 10, {-6, 2 - 0.5f - kSkin, 0}, CollisionFlags::Above},
      {"slides along the ceiling", {-7.5f, 1.2f, 0}, {0.1f, 0.1f, 0}, 20, {-5.5f, 2 - 0.5f - kSkin, 0},
       CollisionFlags::Above},
      {"a fast move stops at a thin wall", {-8, kRest, 0}, {-20, 0, 0}, 1, {-12 + 0.025f + 0.4f + kSkin, kRest, 0},
       CollisionFlags::Sides},
      {"walks through a trigger", {-1, kRest, 0}, {-0.1f, 0, 0}, 30, {-4, kRest, 0}, CollisionFlags::None},
      {"is stopped by a step", {-22.5f, kRest, 0}, {-0.05f, -0.05f, 0}, 60, {-24 + 0.5f + 0.4f + kSkin, kRest, 0},
       CollisionFlags::Sides | CollisionFlags::Below},
  };
  for (const Case& c : cases) {
    CharacterController& cc = character("Mover", c.start, kSkin);
    CollisionFlags flags = CollisionFlags::None;
    // Each Move replaces the flags, so what is compared afterwards is the contact of the last move
    // and not all contacts on the way.
    for (int i = 0; i < c.frames; ++i) flags = cc.Move(c.step);
    const Vec3 p = cc.transform().position();
    EXPECT_NEAR(p.x, c.end.x, 1e-4) << c.what;
    EXPECT_NEAR(p.y, c.end.y, 1e-4) << c.what;
    EXPECT_EQ(flags, c.last) << c.what;
    // The mover is removed and a step is run to finish its destruction, so it cannot stand in the
    // way of the next case.
    world.destroy(cc.object());
    world.step();
  }

  // A ledge lower than the capsule's rounded bottom reaches is slid over, falling back after it.
  CharacterController& walker = character("Walker", {-18.5f, kRest, 0}, kSkin);
  float highest = 0;
  // 60 moves of 0.05 carry it 3 units, from -18.5 to -21.5, across the shelf between -19.5 and
  // -20.5. The downward part of each move brings it back to the floor on the far side.
  for (int i = 0; i < 60; ++i) {
    walker.Move({-0.05f, -0.05f, 0});
    highest = std::max(highest, walker.transform().position().y);
  }
  EXPECT_LT(walker.transform().position().x, -20.5f - 0.4f) << "past the ledge";
  EXPECT_NEAR(walker.transform().position().y, kRest, 1e-4);
  // The highest point is bounded on both sides: it must rise by the shelf's 0.1, and by no more
  // than 0.01 beyond that.
  EXPECT_GT(highest, 0.1f + kRest - 1e-4);
  EXPECT_LT(highest, 0.1f + kRest + 0.01f);

  CharacterController& cc = character("Lander", {0, 2, 0}, kSkin);
  cc.Move({0, -5, 0});
  EXPECT_TRUE(cc.isGrounded());
  // A box that came to overlap the capsule (a platform carried into it) pushes it out at its next move.
  box("Crate", {0.8f, kRest, 0}, {1, 1, 1});
  // The crate's left face is at 0.3 and the capsule reaches 0.4, an overlap of 0.1. Even a move of
  // zero resolves it, leaving the centre at 0.3 - 0.4 - 0.02 = -0.12.
  EXPECT_EQ(cc.Move({0, 0, 0}), CollisionFlags::Sides);
  EXPECT_NEAR(cc.transform().position().x, 0.8f - 0.5f - 0.4f - kSkin, 1e-5);
  cc.transform().setPosition({0, kRest, 0});
  // Put back into the overlap on purpose: a disabled controller takes neither the requested unit
  // nor the push out of the crate.
  cc.setEnabled(false);
  EXPECT_EQ(cc.Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(cc.transform().position().x, 0) << "a switched-off controller does not move";
}

TEST_F(PhysicsTest, CharacterGlidesOverTwentySeparateTilesWithoutClimbing) {
  struct Case {
    const char* what;
    bool turnedMap;  // tiles authored in a column of a level turned by a quarter, as after a tilt
    float fall;      // per-frame downward push while walking
  };
  const Case cases[] = {{"walking", false, 0}, {"walking under gravity", false, 0.05f}, {"on a turned level", true, 0.05f}};
  for (const Case& c : cases) {
    Object& map = world.createObject("Map");
    // The quarter turn maps a local (-0.5, -i) to the world (i, -0.5), so both layouts give the
    // same row of tiles, one of them through a rotated parent.
    if (c.turnedMap) map.transform.rotate({0, 0, 90});
    for (int i = 0; i < 20; ++i)  // world tiles at (i, -0.5): tops at y = 0, edges at half units
      box("Tile", c.turnedMap ? Vec3(-0.5f, -float(i), 0) : Vec3(float(i), -0.5f, 0), {1, 1, 1}, false, &map);
    world.step();
    CharacterController& cc = character("Walker", {0, 0.52f, 0});
    // 480 frames at this speed cover 18.4 units. The tiles reach from -0.5 to 19.5, so the walker
    // crosses their seams without running off the end.
    const float speed = 2.3f / 60;
    float low = 1e9f, high = -1e9f;
    int frames = 0;
    for (; frames < 480; ++frames) {
      const CollisionFlags f = cc.Move({speed, -c.fall, 0});
      if (c.fall > 0) {
        // Pressed down in each frame, the character must report the floor and nothing else. A
        // Sides flag would mean that it struck the edge of a tile whose top is level with the one
        // before. Without the push it hovers a skin above the floor, so no flags are asked for.
        EXPECT_EQ(f, CollisionFlags::Below) << c.what << ", frame " << frames;
      }
      low = std::min(low, cc.transform().position().y);
      high = std::max(high, cc.transform().position().y);
    }
    EXPECT_NEAR(cc.transform().position().x, frames * speed, 1e-3) << c.what << ": caught on an edge";
    // Compares the extremes over the whole walk, so a brief hop at a seam shows even if the
    // character comes down again.
    EXPECT_LT(high - low, 1e-5f) << c.what << ": climbed";
    EXPECT_NEAR(low, 0.52f, 1e-5) << c.what;
    world.destroy(map);
    world.destroy(cc.object());
    world.step();
  }
}

TEST_F(PhysicsTest, TriggerEventsFollowAScriptedPath) {
  Object& zone = box("Zone", {5, 0, 0}, {2, 2, 1}, true).object();  // x from 4 to 6
  log(zone);
  CharacterController& player = character("Player", {0, 0, 0});
  log(player.object());

  // Walk through at a quarter unit a frame: the capsule (radius 0.4) overlaps from x = 3.75
  // (frame 15) to x = 6.25 (frame 25).
  for (int i = 0; i < 30; ++i) {
    // The move comes first and the step then looks for overlaps, so after n rounds the character
    // is at 0.25 * n and the events carry the number n.
    player.Move({0.25f, 0, 0});
    world.step();
  }
  const auto count = [](const std::string& what) {
    return std::count_if(g_triggers.begin(), g_triggers.end(),
                         [&](const std::string& e) { return e.find(what) != std::string::npos; });
  };
  // Overlapping frames run from 15 to 25, which is 11. The first is reported as an enter and the
  // other 10 as stays; the exit follows in frame 26.
  EXPECT_EQ(count("Zone stay Player"), 10);
  EXPECT_EQ(count("Player stay Zone"), 10);
  // Stays are counted above and dropped here, which leaves the order of enters and exits, with the
  // zone told before the player.
  std::erase_if(g_triggers, [](const std::string& e) { return e.find(" stay ") != std::string::npos; });
  EXPECT_EQ(g_triggers, (std::vector<std::string>{"15 Zone enter Player", "15 Player enter Zone", "26 Zone exit Player",
                                                   "26 Player exit Zone"}));

  // Back inside, then the trigger is switched off, on again, off and on within one frame; the
  // character is deactivated and destroyed inside it.
  g_triggers.clear();
  player.transform().setPosition({5, 0, 0});
  world.step();  // 31: enter
  zone.getComponent<BoxCollider>()->setEnabled(false);
  world.step();  // 32: the zone is gone: only the character hears of it
  zone.getComponent<BoxCollider>()->setEnabled(true);
  world.step();  // 33: enter again
  // Overlaps are compared from step to step, so a collider that is off and on again between two
  // steps counts as unchanged. Frame 34 must therefore be absent from the list below.
  zone.getComponent<BoxCollider>()->setEnabled(false);
  zone.getComponent<BoxCollider>()->setEnabled(true);
  world.step();  // 34: no change, a stay
  player.object().setActive(false);
  world.step();  // 35: the character is gone: only the zone hears of it
  player.object().setActive(true);
  world.step();  // 36: enter
  world.destroy(player.object());
  world.step();  // 37: leave, told to the zone
  world.step();
  std::erase_if(g_triggers, [](const std::string& e) { return e.find(" stay ") != std::string::npos; });
  // Whichever side was switched off, deactivated or destroyed gets no exit of its own; the one
  // that remains is told.
  EXPECT_EQ(g_triggers, (std::vector<std::string>{"31 Zone enter Player", "31 Player enter Zone", "32 Player exit Zone",
                                                   "33 Zone enter Player", "33 Player enter Zone", "35 Zone exit Player",
                                                   "36 Zone enter Player", "36 Player enter Zone", "37 Zone exit Player"}));
}

TEST_F(PhysicsTest, ACharacterCrossingALargeTurnedZoneOverlapsItFromEdgeToEdge) {
  // The zone is 8 long and 3 high once turned a quarter: x from -4 to 4. Deep inside it the
  // overlap is certain and is not searched for; at its edges it is, and both must agree.
  Object& zone = box("Zone", {0, 0, 0}, {3, 8, 2}, true).object();
  zone.transform.localRotation = quatFromEuler({0, 0, 90});
  log(zone);
  CharacterController& player = character("Player", {-6, 0, 0});
  for (int i = 0; i < 48; ++i) {
    player.Move({0.25f, 0, 0});
    world.step();
  }
  // The capsule (radius 0.4) overlaps while x is within 4.4 of the centre: from x = -4.25
  // (frame 7) to x = 4.25 (frame 41), every frame.
  const auto stays = std::count_if(g_triggers.begin(), g_triggers.end(),
                                   [](const std::string& e) { return e.find(" stay ") != std::string::npos; });
  EXPECT_EQ(stays, 34);
  std::erase_if(g_triggers, [](const std::string& e) { return e.find(" stay ") != std::string::npos; });
  EXPECT_EQ(g_triggers, (std::vector<std::string>{"7 Zone enter Player", "42 Zone exit Player"}));
}

TEST_F(PhysicsTest, OnlyMovingBodiesSetOffTriggersAndDestroyedOnesLeaveAtOnce) {
  Object& zone = box("Zone", {0, 0, 0}, {2, 2, 1}, true).object();
  log(zone);
  BoxCollider& crate = box("Crate", {3, 0, 0}, {1, 1, 1});
  // The kinematic flag marks a box as one that moves. An overlap is reported when at least one
  // side is such a body or a character, and at least one side is a trigger.
  crate.kinematic = true;
  box("Static", {3, 3, 0}, {1, 1, 1});
  box("StaticTrigger", {3, -3, 0}, {1, 1, 1}, true);
  BoxCollider& sensor = box("Sensor", {-3, 0, 0}, {1, 1, 1}, true);  // a moving trigger
  sensor.kinematic = true;
  log(sensor.object());
  box("Floor", {-3, -1.2f, 0}, {1, 1, 1});
  // Run with everything apart, so the enters of the next step come from the moves. The list is not
  // cleared afterwards, so an event in this step would also fail the test.
  world.step();

  for (Object* o : {world.find("Crate"), world.find("Static"), world.find("StaticTrigger")})
    o->transform.localPosition = {0.5f, 0, 0};  // all into the zone
  // The floor's top is at -0.7. The sensor's bottom goes from -0.5 to -1, so the two now overlap;
  // here the trigger is the moving side and the floor stands still.
  world.find("Sensor")->transform.localPosition = {-3, -0.5f, 0};  // onto the floor
  world.step();
  // Static and StaticTrigger were moved into the zone as well, yet they give no line: changing the
  // position of a box does not make it a moving body.
  EXPECT_EQ(g_triggers, (std::vector<std::string>{"2 Zone enter Crate", "2 Sensor enter Floor"}));

  // A handler that destroys what entered: its other overlaps end in the same step.
  g_triggers.clear();
  Object& crusher = box("Crusher", {10, 0, 0}, {1, 1, 1}, true).object();
  // The flag is set before the step in which the crusher first meets the crate.
  log(crusher).destroyOtherOnEnter = true;
  crusher.transform.localPosition = {0.5f, 0, 0};
  world.step();
  std::erase_if(g_triggers, [](const std::string& e) { return e.find(" stay ") != std::string::npos; });
  // The crate was already inside the zone, so its destruction ends two overlaps. Both exits fall
  // in frame 3, along with the enter that caused them.
  EXPECT_EQ(g_triggers, (std::vector<std::string>{"3 Crusher enter Crate", "3 Zone exit Crate", "3 Crusher exit Crate"}));
  world.step();
  EXPECT_EQ(world.find("Crate"), nullptr);
}

TEST_F(PhysicsTest, ScenesAuthorCollidersByTypeName) {
  const Json scene = Json::parse(R"({"objects": [
    {"name": "Floor", "layer": "Brick", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [4, 1, 1], "center": [0, 0, 0]}]},
    {"name": "Player", "position": [0, 2, 0],
     "components": [{"type": "CharacterController", "radius": 0.3, "height": 0.8, "skinWidth": 0.01,
                     "slopeLimit": 30}]},
    {"name": "Star", "position": [0, 0.4, 0],
     "components": [{"type": "BoxCollider", "isTrigger": true, "kinematic": false, "size": [0.5, 0.5, 1]}]}]})");
  LogCapture capture;
  ASSERT_TRUE(SceneFiles::loadJson(scene, "test scene"));
  // An empty log shows that the type names, fields and layer in the scene were accepted without a
  // warning.
  EXPECT_EQ(capture.text(), "");
  auto* cc = world.find("Player")->getComponent<CharacterController>();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->radius, 0.3f);
  EXPECT_EQ(cc->slopeLimit, 30);
  EXPECT_TRUE(world.find("Star")->getComponent<BoxCollider>()->isTrigger);

  cc->Move({0, -5, 0});  // lands on the floor, through the star's trigger
  EXPECT_TRUE(cc->isGrounded());
  // The floor's top is at 0, so the centre rests at half the authored height, 0.4, plus the
  // authored skin of 0.01. This fails if the loader leaves either value at its default.
  EXPECT_NEAR(cc->transform().position().y, 0.4f + 0.01f, 1e-5);
  // The star and the player also lie under this ray; the mask for the Brick layer makes it pass
  // them and reach the floor.
  EXPECT_EQ(ray({0, 2, 0}, {0, -1, 0}, 5, Layers::mask({"Brick"})).first, "Floor");
}

// The exact sweep against boxes in every orientation, checked against the separately computed
// distance: the contact comes where the distance first falls to zero, with the distance's normal.
TEST(PhysicsGeometry, CapsuleSweepsMeetTurnedBoxesWhereTheDistanceFallsToZero) {
  using namespace geometry;
  // Ten orientations, from aligned and quarter turns to tilts about several axes, are combined
  // with seven motions, so faces, edges and corners can all come first.
  const Vec3 turns[] = {{0, 0, 0},  {0, 0, 90},  {0, 0, 30},  {0, 0, 45},   {35, 0, 0},
                       {20, 35, 10}, {80, 10, 60}, {45, 35, 0}, {45, 0, 35}, {-30, 45, 60}};
  const DVec3 motions[] = {{4, 0, 0}, {-4, 0.5, 0}, {0, -4, 0}, {0.3, 4, 0.2}, {3, -3, 0.5}, {-2, -2, -2}, {0, 0.1, 4}};
  int hits = 0;
  for (const Vec3& turn : turns) {
    const glm::dmat3 r = glm::mat3_cast(glm::dquat(quatFromEuler(turn)));
    Box box;
    box.center = DVec3(0.2, -0.1, 0.05);
    box.half = DVec3(0.6, 0.35, 0.5);
    // A column of the rotation matrix is the world direction of one local axis, which is how the
    // box stores its orientation.
    for (int k = 0; k < 3; ++k) box.axis[k] = r[k];
    for (const DVec3& m : motions) {
      Capsule c;
      // Starts half the motion before the box, so that at t = 0.5 the capsule is almost at the
      // box's centre. The small offset keeps the paths from being perfectly symmetric. The
      // shortest motion is about 3.46 long, so even half of it leaves the shapes apart at the
      // start.
      c.center = box.center - m * 0.5 + DVec3(0.05, 0.1, -0.03);
      c.halfSegment = 0.3;
      c.radius = 0.25;
      // The reference the sweep is checked against: the distance between the shapes once the
      // capsule has gone the fraction t of the motion. The normal is not needed here and is
      // dropped.
      const auto gap = [&](double t) {
        Capsule at = c;
        at.center += m * t;
        DVec3 n;
        return distance(at, box, n);
      };
      ASSERT_GT(gap(0), 0) << "the case must start apart";
      // The motion is sampled at 400 points for the first one without a gap. A hit at sample 150,
      // for instance, gives lo = 0.3725 and hi = 0.375; hi stays at -1 if the shapes do not meet.
      double lo = 0, hi = -1;
      for (int i = 1; i <= 400 && hi < 0; ++i)
        if (gap(i / 400.0) <= 0) hi = i / 400.0, lo = (i - 1) / 400.0;
      Hit hit;
      const bool found = sweep(c, m, box, hit);
      // The sweep must agree in both directions: it may neither miss a contact that the samples
      // found nor report one where they found none.
      ASSERT_EQ(found, hi >= 0) << "turn " << turn.x << "," << turn.y << "," << turn.z << " motion " << m.x << "," << m.y;
      if (!found) continue;
      ++hits;
      // Bisection: the middle replaces lo while there is still a gap and hi otherwise, so the
      // first contact stays between them. Sixty halvings of 1/400 go far below the tolerance of
      // 1e-7.
      for (int i = 0; i < 60; ++i) (gap((lo + hi) / 2) > 0 ? lo : hi) = (lo + hi) / 2;
      EXPECT_NEAR(hit.t, hi, 1e-7) << "turn " << turn.x << "," << turn.y << "," << turn.z << " motion " << m.x;
      Capsule at = c;
      at.center += m * hit.t;
      DVec3 n;
      distance(at, box, n);
      // The distance is taken again at the contact found, and its normal must point the same way
      // as the sweep's: a dot product above 0.999 allows an angle of about 2.5 degrees.
      EXPECT_GT(glm::dot(n, hit.normal), 0.999) << "turn " << turn.x << "," << turn.y << "," << turn.z;
    }
  }
  // Guards against a test that passes because almost no case reached the comparisons above; there
  // are 70 cases in all.
  EXPECT_GT(hits, 30) << "most cases must meet the box";
}
