// Animators (states, parameters, transitions, clip curves and events) and the drawing data.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/fresh_game.h"
#include "engine/anim/animator.h"
#include "engine/anim/particle_effect.h"
#include "engine/anim/renderers.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/content/state_dump.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/engine_types.h"

using namespace engine;

namespace {

// Receives animation events and notes the frame of each.
class AnimProbe : public Component {
public:
  std::vector<std::pair<std::string, int64_t>> marks;
  // Called by name through the op registered in SetUp. The frame is read during the call, so a
  // mark shows in which step the animator fired the event.
  void Mark(std::string what) { marks.emplace_back(std::move(what), Time::frameCount()); }
};

using Marks = std::vector<std::pair<std::string, int64_t>>;

// Fixture of the animator and drawing tests. SetUp registers the probe and points the content root
// at the test data; a test then builds its objects, calls animated() and advances frames with
// steps().
class AnimTest : public qt_test::FreshEngineTest {
protected:
  void SetUp() override {
    FreshEngineTest::SetUp();
    registerAnimTypes();
    Registry::instance().add<AnimProbe>("AnimProbe").op("Mark", &AnimProbe::Mark);
    qt_test::useContent(QT_TEST_DATA_DIR);
  }
  // An animated object with its children made first, so that the animator's first pose finds them.
  Animator& animated(Object& o, const std::string& controller) {
    // The controller name has to be set before the animator wakes, and the build bracket holds
    // waking back until then. Children the clips refer to must exist before this call.
    world.beginBuild();
    auto* a = o.addComponent<Animator>();
    a->controller = controller;
    probe = o.addComponent<AnimProbe>();
    world.endBuild();
    world.activateNew(o);
    return *a;
  }
  // One step is a frame of 1/60 s, so 30 steps are 0.5 s of clip at time scale 1.
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
  World world;
  AnimProbe* probe = nullptr;
};

}  // namespace

TEST_F(AnimTest, EventsFireOnceWhenTheirTimeIsCrossedAndTimeScaleZeroHoldsThem) {
  Object& o = world.createObject("Star");
  Animator& a = animated(o, "events");
  steps(11);
  Time::setTimeScale(0);
  steps(100);  // frames 12 to 111 hold the clip at 11/60 s
  EXPECT_EQ(probe->marks, (Marks{{"start", 1}})) << "the event at time 0 fires at entry, and only it";
  Time::setTimeScale(1);
  steps(89);  // to frame 200, well past the end
  // The clip has run 11 frames before the hold. "half" comes at 111 + 19 = 130, where (11 + 19) /
  // 60 = 0.5 s; "end" comes at 111 + 49 = 160, where 60 played frames make 1 s.
  EXPECT_EQ(probe->marks, (Marks{{"start", 1}, {"half", 130}, {"end", 160}}));

  // A looping clip fires its events on every loop; the one at 0 also at entry.
  probe->marks.clear();
  a.Play("Looping");
  EXPECT_TRUE(a.IsInState("Looping")) << "Play switches at once";
  steps(60);  // frames 201 to 260: 1 s, two loops of 0.5 s
  // Play was called after frame 200, so the entry event comes with the next step, 201, which
  // already moves the clip by 1/60 s. "quarter" follows at 15/60 = 0.25 s in frame 215, and the
  // wraps after 30 and 60 frames, in 230 and 260.
  EXPECT_EQ(probe->marks,
            (Marks{{"wrap", 201}, {"quarter", 215}, {"wrap", 230}, {"quarter", 245}, {"wrap", 260}}));
}

TEST_F(AnimTest, TransitionsFollowBoolsTriggersTheEndOfAClipAndAnyState) {
  Object& o = world.createObject("Panel");
  Animator& a = animated(o, "flow");
  world.step();
  EXPECT_EQ(a.currentState(), "Idle");

  a.SetBool("Open", true);
  world.step();
  EXPECT_EQ(a.currentState(), "Show");
  // The step that entered Show does not count towards its clip: the exit comes in the 30th step
  // after it, so 29 are not enough.
  steps(29);
  EXPECT_EQ(a.currentState(), "Show") << "0.5 s of clip take 30 frames";
  world.step();
  EXPECT_EQ(a.currentState(), "Done") << "the exit at the end of the clip";

  a.SetBool("Open", false);
  a.SetTrigger("Again");
  world.step();
  EXPECT_EQ(a.currentState(), "Idle");
  // Back in Done with Open still false, a trigger left set would take the same transition to Idle
  // again in the next step.
  a.Play("Done");
  world.step();
  EXPECT_EQ(a.currentState(), "Done") << "the trigger was used up by the transition that tested it";

  a.SetBool("Death", true);
  world.step();
  EXPECT_EQ(a.currentState(), "Dead") << "from any state";
  EXPECT_TRUE(a.GetBool("Death"));
  // No step runs between switching on and the checks. Parameters outlive the restart, so Death is
  // still true and could lead to Dead again once frames go on.
  o.setActive(false);
  o.setActive(true);
  EXPECT_EQ(a.currentState(), "Idle") << "switched off and on, it starts over";
  EXPECT_TRUE(a.GetBool("Death"));

  LogCapture log;
  a.SetBool("Dying", true);
  a.Play("Nowhere");
  EXPECT_TRUE(log.contains("Panel (controller \"flow\"): SetBool: no parameter \"Dying\"")) << log.text();
  EXPECT_TRUE(log.contains("Play: no state \"Nowhere\"")) << log.text();
  EXPECT_EQ(a.currentState(), "Idle") << "an unknown state changes nothing";
}

TEST_F(AnimTest, CurvesWriteChildrenByPathAndHoldTheLastKey) {
  Object& menu = world.createObject("Menu");
  Object& panel = world.createObject("Panel", &menu);
  Object& back = world.createObject("Back", &panel);
  Object& icon = world.createObject("Icon", &panel);
  auto* sprite = icon.addComponent<SpriteRenderer>();
  LogCapture log;
  // Called with the log already captured, because the clip's missing child path has to be reported
  // into this log.
  animated(menu, "curves");

  // 30 frames are 0.5 s. The icon was created active, so being inactive here is the work of the
  // clip, and its sprite curve is applied all the same.
  steps(30);
  EXPECT_NEAR(back.transform.localPosition.x, 1.0f, 1e-4f);
  EXPECT_EQ(sprite->sprite, "open") << "a step key takes effect at its time";
  EXPECT_FALSE(icon.activeSelf()) << "an inactive child is found and kept inactive until its key";
  steps(15);
  EXPECT_TRUE(icon.activeSelf());
  steps(45);
  EXPECT_EQ(back.transform.localPosition, Vec3(2, 0, 0)) << "a clip played once holds its last pose";

  const std::string missing = "no child \"Panel/Missing\" for Transform.localScale";
  const size_t first = log.text().find(missing);
  ASSERT_NE(first, std::string::npos) << log.text();
  // Searching from one character past the first hit finds a second report if 90 frames of playing
  // produced one.
  EXPECT_EQ(log.text().find(missing, first + 1), std::string::npos) << "reported once";
}

TEST_F(AnimTest, ControllerMistakesAreReportedByFileAndPlaceAndTheRestIsUsed) {
  LogCapture log;
  Object& o = world.createObject("Broken");
  Animator& a = animated(o, "bad");
  world.step();
  const char* expected[] = {
      "anim/bad.json: parameters.Level: expected false/true",
      "anim/bad.json: defaultState: no state named \"Nowhere\"; starting in \"Idle\"",
      "anim/bad.json: states[0].clip.curves[0].property: no animatable property named \"Transform.wobble\"",
      "anim/bad.json: states[0].clip.curves[1].keys[0]: expected [time, value] with [x, y, z]",
      "anim/bad.json: states[0].clip: event \"Late\" at 2",
      "anim/bad.json: states[1].name: a second state named \"Idle\"",
      "anim/bad.json: states[2]: unknown key \"colour\"",
      "anim/bad.json: transitions[0]: no state named \"Closed\"",
      "anim/bad.json: transitions[1]: a transition needs \"exitTime\" or \"conditions\"",
  };
  for (const char* e : expected) EXPECT_TRUE(log.contains(e)) << e << "\n" << log.text();
  EXPECT_EQ(a.currentState(), "Idle");
  a.Play("Open");
  EXPECT_EQ(a.currentState(), "Open");

  // A controller that does not exist leaves the animator doing nothing, and says so.
  Object& lost = world.createObject("Lost");
  Animator& none = animated(lost, "absent");
  world.step();
  EXPECT_TRUE(log.contains("Animator controller \"absent\": no file")) << log.text();
  EXPECT_FALSE(none.IsInState("Idle"));
  EXPECT_EQ(none.currentState(), "");
}

// No step runs in this test, so each change has to show in the very next look-up, not a frame
// later.
TEST_F(AnimTest, TheMainCameraIsTheFirstEnabledTaggedOneAndFollowsEveryChangeToThem) {
  EXPECT_EQ(Camera::main(), nullptr);
  Object& a = world.createObject("A");
  a.tag = "MainCamera";
  Camera* ca = a.addComponent<Camera>();
  Object& b = world.createObject("B");
  b.tag = "MainCamera";
  Camera* cb = b.addComponent<Camera>();
  Object& untagged = world.createObject("C");
  untagged.addComponent<Camera>();
  EXPECT_EQ(Camera::main(), ca);
  ca->setEnabled(false);
  EXPECT_EQ(Camera::main(), cb) << "a disabled camera is passed over";
  ca->setEnabled(true);
  EXPECT_EQ(Camera::main(), ca);
  a.setActive(false);
  EXPECT_EQ(Camera::main(), cb) << "so is one on a hidden object";
  world.destroy(b);
  // C still has an enabled camera here, so null also shows that the tag is required.
  EXPECT_EQ(Camera::main(), nullptr) << "and one marked for destruction";
  a.setActive(true);
  EXPECT_EQ(Camera::main(), ca);
}

TEST_F(AnimTest, MaterialsAreEachRenderersOwnUnlessSharedAndCopiesGetTheirOwn) {
  Object& a = world.createObject("A");
  Object& b = world.createObject("B");
  auto* ra = a.addComponent<MeshRenderer>();
  auto* rb = b.addComponent<MeshRenderer>();
  auto shared = std::make_shared<Material>();
  shared->texture = "wind_on";
  ra->setSharedMaterial(shared);
  rb->setSharedMaterial(shared);
  (void)dumpWorld();
  EXPECT_EQ(ra->sharedMaterial(), shared) << "a state dump must not unshare";

  // The first call of material() gives ra a copy of its own; from then on sharedMaterial() no
  // longer returns the common one.
  ra->material().mainTextureOffset = Vec2(0.25f, 0);
  EXPECT_EQ(ra->material().texture, "wind_on") << "the own copy starts as the shared one";
  EXPECT_EQ(rb->sharedMaterial()->mainTextureOffset, Vec2(0)) << "the other renderer keeps the shared one";
  EXPECT_NE(ra->sharedMaterial(), shared);

  Object& copy = world.instantiate(a);
  copy.getComponent<MeshRenderer>()->material().mainTextureOffset = Vec2(0.5f, 0);
  EXPECT_EQ(ra->material().mainTextureOffset, Vec2(0.25f, 0));
  EXPECT_EQ(copy.getComponent<MeshRenderer>()->material().texture, "wind_on");
}

TEST_F(AnimTest, ParticleBurstMovesFallsFadesAndEndsTheSameForTheSameSeed) {
  // Seeding inside the helper makes both bursts begin at the same point of the random sequence.
  // With playOnAwake off, the one Play call makes the 6 particles.
  auto burst = [&](uint64_t seed) {
    Random::seed(seed);
    Object& o = world.createObject("Dust");
    o.transform.localPosition = Vec3(1, 2, 0);
    auto* fx = o.addComponent<ParticleEffect>();
    fx->playOnAwake = false;
    fx->count = 6;
    fx->lifetime = 0.5f;
    fx->gravity = 10;
    fx->Play();
    EXPECT_EQ(fx->particles().size(), 6u);
    EXPECT_EQ(fx->particles()[0].position, Vec3(1, 2, 0));
    return fx;
  };
  ParticleEffect* fx = burst(7);
  const Vec3 v0 = fx->particles()[0].velocity;
  steps(15);
  ASSERT_EQ(fx->particles().size(), 6u);
  const Particle& p = fx->particles()[0];
  // 15 frames are 0.25 s. That takes 10 * 0.25 = 2.5 off the vertical speed, and it is half of the
  // 0.5 s lifetime, so alpha is down to 0.5.
  EXPECT_NEAR(p.velocity.y, v0.y - 2.5f, 1e-4f) << "gravity pulls for 0.25 s";
  EXPECT_NEAR(fx->colorOf(p).w, 0.5f, 1e-4f);
  EXPECT_TRUE(fx->isPlaying());
  // A copy is needed: the next 15 steps bring the age to 0.5 s and empty the list that p refers
  // into.
  const Vec3 at = p.position;
  steps(15);
  EXPECT_TRUE(fx->particles().empty());
  EXPECT_FALSE(fx->isPlaying());

  ParticleEffect* again = burst(7);
  steps(15);
  EXPECT_EQ(again->particles()[0].position, at);
}

TEST_F(AnimTest, EveryControllerAndClipOfTheGameLoadsWithoutComplaint) {
  // Curves name component properties, so the types must be registered before a clip is loaded; an
  // unknown property would be logged and fail the empty-log check below.
  registerEngineTypes();  // the properties of every module
  qt_test::useContent(QT_CONTENT_DIR);
  for (const auto& entry : std::filesystem::directory_iterator(Resources::contentRoot() / "anim")) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    Json j;
    std::string error;
    ASSERT_TRUE(parseJsonText(*Resources::readFile(entry.path()), j, error)) << error;
    LogCapture log;
    // A file with states is a controller; any other is a clip that controllers name.
    const bool loaded = j.contains("states") ? AnimatorController::load(name) != nullptr : AnimationClip::load(name) != nullptr;
    EXPECT_TRUE(loaded);
    EXPECT_EQ(log.text(), "");
  }
}
