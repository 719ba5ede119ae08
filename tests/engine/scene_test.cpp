// Scene files, prefabs, the build list and scene loads.
#include <gtest/gtest.h>

#include "../support/fresh_game.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/layers.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Loads scene files through a World and checks the objects, references and log messages that
// result, plus the JSON reader's errors. The fixture registers SceneProbe by name, points the
// content root at the test data and installs the build list read from there, so tests can ask for
// scenes by build index. They then step the world before looking objects up by path. The probe's
// text, number and reference fields give the loader different kinds of value to fill in.
class SceneProbe : public Component {
public:
  std::string label;
  int count = 0;
  ObjectRef target;
  Ref<SceneProbe> probe;
  ObjectRef copyOf;
  void visitFields(FieldVisitor& v) override {
    field(v, "label", label);
    field(v, "count", count);
    field(v, "target", target);
    field(v, "probe", probe);
    field(v, "copyOf", copyOf);
  }
  static inline int destroyed = 0;

protected:
  void onDestroy() override { ++destroyed; }
};

class SceneTest : public qt_test::FreshEngineTest {
protected:
  void SetUp() override {
    FreshEngineTest::SetUp();
    Registry::instance().add<SceneProbe>("SceneProbe");
    Layers::define(Layers::kFirstUserLayer, "TrackJoint");  // the test scenes' own layer
    qt_test::useContent(QT_TEST_DATA_DIR);
    // The path comes from the content root, so useContent has to run first. A failure here is
    // fatal and keeps the test body from running without a build list.
    ASSERT_TRUE(build.load(Resources::contentRoot() / "build.json"));
    SceneFiles::install(build);
  }
  BuildList build;
  World world;
};

}  // namespace

TEST_F(SceneTest, PrefabsArePlacedWithOverridesAndPathReferences) {
  world.loadScene(0);
  world.step();
  Object* pair = world.find("Level/Pair");
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->transform.position(), Vec3(2, 0, 0));
  EXPECT_EQ(pair->getComponent<SceneProbe>()->label, "overridden");
  EXPECT_EQ(pair->getComponents<SceneProbe>().size(), 1u) << "a listed component overrides the prefab's";
  Object* second = pair->findChild("Second");
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->activeSelf()) << "children merge by name";
  EXPECT_EQ(second->layer, 8);
  EXPECT_EQ(pair->getComponent<SceneProbe>()->target.get(), second) << "prefab paths start at its root";
  EXPECT_EQ(second->getComponent<SceneProbe>()->probe.get(), pair->getComponent<SceneProbe>());

  auto* pointer = world.find("Level/Pointer")->getComponent<SceneProbe>();
  // References from outside the prefab reach the same placed child that the prefab's own paths
  // found.
  EXPECT_EQ(pointer->target.get(), second);
  EXPECT_EQ(pointer->probe.get(), pair->getComponent<SceneProbe>());
  ASSERT_TRUE(pointer->copyOf);
  EXPECT_FALSE(pointer->copyOf->activeInHierarchy()) << "templates stay inactive";
  // The copy's target must be its own Second child, not the template's, so references inside the
  // copied tree are moved over to the copy.
  Object& copy = world.instantiate(*pointer->copyOf);
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_EQ(copy.getComponent<SceneProbe>()->target.get(), copy.findChild("Second"));
}

TEST_F(SceneTest, ReplacingLoadsKeepKeptAliveObjectsAndAddedLoadsStack) {
  world.loadScene(0);
  world.step();
  EXPECT_EQ(world.activeSceneBuildIndex(), 0);
  // Held as ObjectRef because the next load may destroy either object, and a reference can still
  // be tested afterwards.
  ObjectRef manager = world.find("Manager")->ref();
  ObjectRef level = world.find("Level")->ref();

  // Both loads are asked for before one step. Scene 1 replaces scene 0, then scene 2 is added
  // beside it and leaves scene 1 active.
  world.loadScene(1);
  world.loadScene(2, true);
  world.step();
  EXPECT_TRUE(manager);
  EXPECT_FALSE(level);
  EXPECT_NE(world.find("Other"), nullptr);
  EXPECT_NE(world.find("Extra"), nullptr);
  EXPECT_EQ(world.activeSceneBuildIndex(), 1);
  ASSERT_EQ(world.loadedScenes().size(), 2u);
  EXPECT_EQ(world.loadedScenes()[1].buildIndex, 2);

  world.unloadScene(2);
  world.step();
  EXPECT_EQ(world.find("Extra"), nullptr);
  EXPECT_NE(world.find("Other"), nullptr);
  EXPECT_EQ(world.loadedScenes().size(), 1u);
}

TEST_F(SceneTest, BadDataIsReportedByFileObjectAndFieldAndTheRestLoads) {
  LogCapture log;
  world.loadScene(3);
  world.step();
  EXPECT_NE(world.find("Good"), nullptr);
  Object* broken = world.find("Broken");
  ASSERT_NE(broken, nullptr);
  // The component stays even though several of its fields are rejected.
  EXPECT_NE(broken->getComponent<SceneProbe>(), nullptr);
  for (const char* expected : {"bad.json: Broken: unknown entry \"colour\"",
                               "bad.json: Broken: unknown component type \"NoSuchComponent\"",
                               "bad.json: Broken: SceneProbe.label: expected a string",
                               "bad.json: Broken: SceneProbe.count: expected a whole number",
                               "bad.json: Broken: SceneProbe.nonsense: unknown field",
                               "bad.json: Broken: SceneProbe.target: no object \"Nowhere/Here\""})
    EXPECT_TRUE(log.contains(expected)) << expected << "\n" << log.text();
}

TEST_F(SceneTest, MissingSceneFilesAndBadBuildIndicesAreNamed) {
  LogCapture log;
  // Index 4 is listed but its file is absent, while 99 is not in the list. One failure must not
  // hide the other.
  world.loadScene(4);
  world.loadScene(99);
  world.step();
  EXPECT_TRUE(log.contains("missing scene file")) << log.text();
  EXPECT_TRUE(log.contains("missing.json")) << log.text();
  EXPECT_TRUE(log.contains("no scene with build index 99")) << log.text();
}

TEST_F(SceneTest, ParseErrorsGiveTheLine) {
  Json j;
  std::string err;
  EXPECT_FALSE(parseJsonText("{\n  \"a\": 1,\n  oops\n}", j, err));
  EXPECT_NE(err.find("line 3"), std::string::npos) << err;
  EXPECT_TRUE(parseJsonText("// comment\n{\"a\": 1 /* inline */}", j, err));
}
