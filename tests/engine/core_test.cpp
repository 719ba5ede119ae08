// The object system: lifecycle, destruction, messages, delayed calls, routines and copies.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Shared by every Recorder, whatever its world, in call order. CoreTest::SetUp empties it, so
// entries left by other tests do not matter.
std::vector<std::string> g_events;

// Test component that writes each lifecycle call to g_events under its label and counts hits, so a
// test can compare whole sequences. Its fields cover what copying has to handle: plain values, a
// list, and references to an object and to a component.
class Recorder : public Component {
public:
  std::string label = "r";
  int hits = 0;
  ObjectRef other;
  Ref<Recorder> peer;
  std::vector<int> numbers;

  void visitFields(FieldVisitor& v) override {
    field(v, "label", label);
    field(v, "hits", hits);
    field(v, "other", other);
    field(v, "peer", peer);
    field(v, "numbers", numbers);
  }
  void Hit() { ++hits; g_events.push_back(label + ".Hit"); }
  void HitWith(int n) { hits += n; }
  // Gives two hits, the first once the scaled wait is over and the second a frame later, so both
  // kinds of waiting are covered.
  Routine waitThenHit(float seconds) {
    co_await WaitSeconds{seconds};
    Hit();
    co_await NextFrame{};
    Hit();
  }

protected:
  void awake() override { g_events.push_back(label + ".awake"); }
  void onEnable() override { g_events.push_back(label + ".enable"); }
  void start() override { g_events.push_back(label + ".start"); }
  void update() override { g_events.push_back(label + ".update"); }
  void onDisable() override { g_events.push_back(label + ".disable"); }
  void onDestroy() override { g_events.push_back(label + ".destroy"); }
};

// An interface that is not the first base, so a look-up by it must adjust the pointer.
struct Tagged {
  virtual ~Tagged() = default;
  // Read through a looked-up pointer: with an address that was not adjusted to the Tagged part,
  // this need not read as 7.
  int tagValue = 7;
};
class TaggedRecorder : public Recorder, public Tagged {};
class Other : public Component {};

class CoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    Registry::instance().add<Recorder>("TestRecorder").op("Hit", &Recorder::Hit).op("HitWith", &Recorder::HitWith);
    g_events.clear();
  }
  // Sets the label inside the build bracket, so that awake and enable, held back until the bracket
  // is closed, are logged with it. On an inactive object they wait until it is activated.
  Recorder& make(Object& o, std::string label) {
    world.beginBuild();
    auto* r = o.addComponent<Recorder>();
    r->label = std::move(label);
    world.endBuild();
    world.activateNew(o);
    return *r;
  }
  World world;
};

}  // namespace

TEST_F(CoreTest, LifecycleRunsAwakeEnableStartUpdateDisableDestroyInOrder) {
  Object& o = world.createObject("A");
  make(o, "a");
  world.step();
  world.step();
  o.setActive(false);
  world.step();  // no update while inactive
  o.setActive(true);
  world.destroy(o);
  world.step();
  // The first step gives start and update, the second update alone. Reactivating enables without a
  // second start, and the object marked for destruction still updates in its last frame before
  // disable and destroy.
  const std::vector<std::string> expected = {"a.awake", "a.enable", "a.start", "a.update", "a.update",
                                             "a.disable", "a.enable", "a.update", "a.disable", "a.destroy"};
  EXPECT_EQ(g_events, expected);
}

TEST_F(CoreTest, ComponentsOnInactiveObjectsWakeOnlyWhenActivated) {
  Object& parent = world.createObject("P");
  parent.setActive(false);
  Object& child = world.createObject("C", &parent);
  make(child, "c");
  EXPECT_TRUE(g_events.empty());
  EXPECT_FALSE(child.activeInHierarchy());
  world.step();
  EXPECT_TRUE(g_events.empty());
  parent.setActive(true);
  world.step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"c.awake", "c.enable", "c.start", "c.update"}));
}

TEST_F(CoreTest, DisabledComponentStartsOnlyOnceItIsEnabled) {
  Object& o = world.createObject("A");
  Recorder& r = make(o, "a");
  // Awake and enable ran in make(), but start waits for the first step that finds the component
  // enabled. Once it has run, the later off and on brings no second start.
  r.setEnabled(false);
  world.step();
  r.setEnabled(true);
  world.step();
  r.setEnabled(false);
  r.setEnabled(true);
  world.step();
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.awake", "a.enable", "a.disable", "a.enable", "a.start", "a.update",
                                                "a.disable", "a.enable", "a.update"}));
}

TEST_F(CoreTest, DestructionIsDeferredToTheEndOfTheFrameAndHandlesGoStale) {
  Object& o = world.createObject("A");
  Object& child = world.createObject("Child", &o);
  Recorder& r = make(child, "c");
  ObjectRef ref = o.ref();
  ObjectRef childRef = child.ref();
  Ref<Recorder> cref = &r;
  world.destroy(o);
  EXPECT_TRUE(ref);  // still there until the frame ends
  // The child is marked along with its parent, so the look-up must pass over both.
  EXPECT_EQ(world.findWithTag("Untagged"), nullptr) << "objects marked for destruction are not found";
  world.step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(cref);
  // A new object may reuse the slot; the old handle must not see it.
  Object& n = world.createObject("New");
  EXPECT_FALSE(ref);
  EXPECT_EQ(n.ref().get(), &n);
}

TEST(Handles, AHandleKeptPastItsWorldResolvesToNothingInTheNext) {
  Registry::instance().add<Recorder>("TestRecorder");
  // Handles kept where a class-level field would keep them; the next world fills the same slots.
  ObjectRef staleObject;
  Ref<Recorder> staleComponent;
  {
    World first;
    Object& o = first.createObject("Old");
    staleObject = o.ref();
    staleComponent = o.addComponent<Recorder>();
    ASSERT_TRUE(staleObject && staleComponent);
  }
  World second;
  Object& o = second.createObject("New");
  Recorder* r = o.addComponent<Recorder>();
  // With index and generation both equal, those two cannot tell the old object from the new one;
  // the handle must know its world in some further way.
  ASSERT_EQ(o.id().index, staleObject.id().index) << "the case needs the slot to be reused";
  ASSERT_EQ(o.id().generation, staleObject.id().generation);
  EXPECT_EQ(staleObject.get(), nullptr);
  EXPECT_EQ(staleComponent.get(), nullptr);
  EXPECT_FALSE(staleObject == ObjectRef(o));
  EXPECT_EQ(ObjectRef(o).get(), &o);
  EXPECT_EQ(Ref<Recorder>(r).get(), r);
}

TEST_F(CoreTest, MessagesReachDisabledComponentsButNotInactiveObjects) {
  Object& root = world.createObject("Root");
  Object& a = world.createObject("A", &root);
  Object& b = world.createObject("B", &root);
  Object& bChild = world.createObject("BC", &b);
  Recorder& ra = make(a, "a");
  Recorder& rb = make(b, "b");
  Recorder& rbc = make(bChild, "bc");
  Recorder& rr = make(root, "root");
  // With ra disabled, b inactive and bc hidden by its parent, the broadcast from root should count
  // in a and root alone.
  ra.setEnabled(false);
  b.setActive(false);

  EXPECT_TRUE(root.broadcastMessage("Hit"));
  EXPECT_EQ(ra.hits, 1) << "disabled components still receive messages";
  EXPECT_EQ(rb.hits, 0) << "inactive objects receive nothing";
  EXPECT_EQ(rbc.hits, 0);
  EXPECT_EQ(rr.hits, 1);

  // Starts at a itself and goes on to root: each had 1 hit and gains 5, hence 6.
  EXPECT_TRUE(a.sendMessageUpwards("HitWith", 5));
  EXPECT_EQ(ra.hits, 6);
  EXPECT_EQ(rr.hits, 6);
  // False means that no component took the message, be it for an unknown name or, as with b,
  // because the object is inactive although it has the operation.
  EXPECT_FALSE(a.sendMessage("NoSuchOperation"));
  EXPECT_FALSE(b.sendMessage("Hit"));
}

TEST_F(CoreTest, DelayedCallsRunOnScaledTimeAndStopWithTheirComponent) {
  Object& o = world.createObject("A");
  Recorder& r = make(o, "a");
  r.invoke("Hit", 0.5f);
  for (int i = 0; i < 29; ++i) world.step();
  EXPECT_EQ(r.hits, 0);
  world.step();  // 30 frames = 0.5 s
  EXPECT_EQ(r.hits, 1);

  // 0.1 s is about 6 frames, so both the 100 frames at scale 0 and the 10 after cancelling are
  // long enough to show a stray call.
  r.invoke("Hit", 0.1f);
  Time::setTimeScale(0);
  for (int i = 0; i < 100; ++i) world.step();
  EXPECT_EQ(r.hits, 1) << "time scale 0 holds delayed calls";
  Time::setTimeScale(1);
  r.cancelInvoke("Hit");
  for (int i = 0; i < 10; ++i) world.step();
  EXPECT_EQ(r.hits, 1);

  r.invoke("Hit", 0.1f);
  // The object goes at the end of the first step, before the call is due. After that r refers to a
  // destroyed component, so its hits cannot be checked here.
  world.destroy(o);
  for (int i = 0; i < 10; ++i) world.step();  // must not call into the destroyed component
}

TEST_F(CoreTest, RoutinesWaitOnScaledTimeAndStopWhenTheObjectIsDeactivated) {
  Object& o = world.createObject("A");
  Recorder& r = make(o, "a");
  r.startRoutine(r.waitThenHit(1.0f));
  Time::setTimeScale(0.5f);
  // At scale 0.5 a frame is 1/120 s of game time, so the wait of 1 s ends in the 120th step.
  for (int i = 0; i < 119; ++i) world.step();
  EXPECT_EQ(r.hits, 0);
  world.step();  // 120 frames at half speed = 1 s of game time
  EXPECT_EQ(r.hits, 1);
  world.step();
  EXPECT_EQ(r.hits, 2);
  Time::setTimeScale(1);

  r.startRoutine(r.waitThenHit(0.1f));
  // 20 frames exceed the 6 or so of the wait and the one after it, so a routine that had merely
  // paused would show both hits.
  o.setActive(false);
  o.setActive(true);
  for (int i = 0; i < 20; ++i) world.step();
  EXPECT_EQ(r.hits, 2) << "deactivating the object stops its routines";
}

TEST_F(CoreTest, CopiesRemapReferencesInsideTheCopiedHierarchy) {
  Object& outside = world.createObject("Outside");
  Object& tmpl = world.createObject("Template");
  Object& kid = world.createObject("Kid", &tmpl);
  Recorder& rt = make(tmpl, "t");
  Recorder& rk = make(kid, "k");
  // Two references stay within the copied tree and one leads out of it, so the copy must translate
  // the first two and leave the third.
  rt.other = kid.ref();
  rt.peer = &rk;
  rk.other = outside.ref();
  rk.numbers = {1, 2, 3};
  tmpl.transform.localPosition = {1, 2, 3};

  Object& copy = world.instantiate(tmpl);
  Object* copyKid = copy.findChild("Kid");
  ASSERT_NE(copyKid, nullptr);
  auto* ct = copy.getComponent<Recorder>();
  auto* ck = copyKid->getComponent<Recorder>();
  EXPECT_EQ(ct->other.get(), copyKid);
  EXPECT_EQ(ct->peer.get(), ck);
  EXPECT_EQ(ck->other.get(), &outside) << "references outside the copy keep their target";
  EXPECT_EQ(ck->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(copy.transform.localPosition, Vec3(1, 2, 3));
}

TEST_F(CoreTest, LookupsSkipInactiveObjects) {
  Object& a = world.createObject("A");
  a.tag = "Player";
  Object& b = world.createObject("B");
  b.tag = "Player";
  make(b, "b");
  a.setActive(false);
  EXPECT_EQ(world.findWithTag("Player"), &b);
  EXPECT_EQ(world.findAllWithTag("Player").size(), 1u);
  EXPECT_EQ(world.findObjectOfType<Recorder>()->label, "b");
  b.setActive(false);
  EXPECT_EQ(world.findObjectOfType<Recorder>(), nullptr);
  EXPECT_EQ(a.getComponentInChildren<Recorder>(true), nullptr);
}

TEST_F(CoreTest, TypedLookupsAgreeWithTheClassOnEveryCallAndAfterAReRegistration) {
  Registry::instance().add<TaggedRecorder>("TestTaggedRecorder").base<Recorder>();
  Registry::instance().add<Other>("TestLookupSlot");
  Object& o = world.createObject("O");
  world.beginBuild();
  Component* other = o.addComponent<Other>();
  auto* tagged = o.addComponent<TaggedRecorder>();
  world.endBuild();
  world.activateNew(o);
  for (int call = 0; call < 3; ++call) {  // the first call fills the table, later ones read it
    EXPECT_EQ(o.getComponent<Recorder>(), tagged);
    // An ASSERT, because the next line dereferences the result. The static_cast gives the address
    // of the Tagged part, which the look-up has to match.
    ASSERT_EQ(o.getComponent<Tagged>(), static_cast<Tagged*>(tagged));
    EXPECT_EQ(o.getComponent<Tagged>()->tagValue, 7);
    EXPECT_EQ(o.getComponents<Component>().size(), 2u);
    EXPECT_EQ(componentAs<Recorder>(other), nullptr);
    EXPECT_EQ(componentAs<const Tagged>(static_cast<const Component*>(tagged)), static_cast<Tagged*>(tagged));
  }
  // The same name now makes another class: old and new components each answer as what they are.
  Registry::instance().add<TaggedRecorder>("TestLookupSlot");
  world.beginBuild();
  auto* again = o.addComponent<TaggedRecorder>();
  world.endBuild();
  EXPECT_EQ(componentAs<Tagged>(other), nullptr);
  EXPECT_EQ(componentAs<Tagged>(again), static_cast<Tagged*>(again));
  EXPECT_EQ(o.getComponents<Tagged>().size(), 2u);
}

TEST(Transform, EulerAnglesInDegreesApplyAboutZThenXThenYAndRoundTrip) {
  World world;
  Object& parent = world.createObject("Parent");
  Object& child = world.createObject("Child", &parent);
  child.transform.localPosition = {1, 0, 0};
  parent.transform.setEulerAngles({0, 0, 90});
  // A quarter turn about z takes the child's local (1, 0, 0) to (0, 1, 0). The child has no
  // rotation of its own, so the 90 degrees it reports come from the parent.
  const Vec3 p = child.transform.position();
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 1, 1e-5);
  EXPECT_NEAR(child.transform.eulerAngles().z, 90, 1e-3);

  for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 0, 270), Vec3(45, 0, 180), Vec3(350, 10, 5)}) {
    // Compared as rotations, not angles, because different triples can describe the same rotation.
    // The absolute value is needed because q and -q are the same rotation too.
    const Vec3 back = eulerFromQuat(quatFromEuler(e));
    const Quat a = quatFromEuler(e), b = quatFromEuler(back);
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5) << e.x << "," << e.y << "," << e.z;
  }
  // A quarter turn about z: the z component of the rotation quaternion is sin(45 deg).
  EXPECT_NEAR(quatFromEuler({0, 0, 90}).z, std::sqrt(0.5f), 1e-6);
  EXPECT_NEAR(quatFromEuler({0, 0, 180}).z, 1.0f, 1e-6);

  // Re-parenting keeps the world position.
  Object& other = world.createObject("Other");
  other.transform.localPosition = {5, 5, 0};
  // The new parent sits at (5, 5, 0) unrotated, so to stay at (0, 1, 0) the child's local position
  // must become (-5, -4, 0).
  child.transform.setParent(&other);
  const Vec3 q = child.transform.position();
  EXPECT_NEAR(q.x, 0, 1e-5);
  EXPECT_NEAR(q.y, 1, 1e-5);
}
