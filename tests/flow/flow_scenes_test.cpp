// The game's own scenes: the build list in the scene layout, their texts, and that they load
// with what the flow looks up.
#include "flow_fixture.h"

namespace flow_test {
namespace {

nlohmann::json readJson(const fs::path& file) {
  Json j;
  std::string error;
  // A file that cannot be read goes to the parser as empty text. A parse failure is recorded with
  // the file name and does not end the calling test.
  EXPECT_TRUE(parseJsonText(Resources::readFile(file).value_or(""), j, error)) << file << ": " << error;
  return j;
}

TEST(FlowContentTest, TheBuildListFollowsTheSceneLayout) {
  const fs::path content(QT_CONTENT_DIR);
  const Json build = readJson(content / "build.json");
  const std::vector<std::string> scenes = build.at("scenes").get<std::vector<std::string>>();
  // An assertion, because the indices below go up to 99 and would run past the end of a shorter
  // list.
  ASSERT_EQ(scenes.size(), 100u);
  EXPECT_EQ(scenes[0], "scenes/logo.json");
  EXPECT_EQ(scenes[1], "scenes/menu.json");
  EXPECT_EQ(scenes[2], "scenes/intro.json");
  for (int level = 1; level <= layout::kLevelCount; ++level) {
    const std::string& scene = scenes[layout::levelScene(level)];
    EXPECT_TRUE(scene == layout::levelFileName(level) || scene == layout::levelFileName(level, ".json")) << scene;
  }
  // The places after the levels are computed from the size of the list, 100: the spare scene, the
  // art scenes right behind it, and the shared scene at 99.
  EXPECT_EQ(scenes[layout::spareScene(100)], "scenes/spare.json");
  for (int i = 0; i < layout::kArtSceneCount; ++i)
    EXPECT_EQ(scenes[layout::spareScene(100) + 1 + i], "scenes/art_" + std::to_string(i + 1) + ".json");
  EXPECT_EQ(scenes[layout::sharedScene(100)], "scenes/shared.json");
  for (const std::string& s : scenes) EXPECT_TRUE(fs::is_regular_file(content / s)) << s;
}

// Every text identifier of the scenes and prefabs, with the file it is used in.
void collectTextIds(const Json& j, const std::string& file, std::map<std::string, std::string>& ids) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // An empty id is a template's, filled in where the template is placed.
      if (it.key() == "localTextID" && it->is_string() && !it->get<std::string>().empty())
        ids.emplace(it->get<std::string>(), file);
      // The recursion goes into each member, so ids are found at any depth. Since emplace keeps
      // the first entry, an id used in several files is reported with the file read first.
      collectTextIds(*it, file, ids);
    }
  } else if (j.is_array()) {
    for (const Json& e : j) collectTextIds(e, file, ids);
  }
}

TEST(FlowContentTest, EveryTextIdOfTheScenesHasItsTwelveTexts) {
  const fs::path content(QT_CONTENT_DIR);
  std::map<std::string, std::string> ids;
  for (const char* folder : {"scenes", "prefabs", "levels"})
    for (const auto& e : fs::directory_iterator(content / folder))
      if (e.path().extension() == ".json") collectTextIds(readJson(e.path()), e.path().filename().string(), ids);
  // Without this, an empty collection would let the loop over the ids pass with nothing checked.
  ASSERT_FALSE(ids.empty());

  // The nodes in table are handles into doc, so doc has to live as long as they are used.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((content / "Resources" / "Localization.xml").c_str()));
  std::map<std::string, pugi::xml_node> table;
  for (pugi::xml_node n : doc.child("Localization").children()) table[n.attribute("id").value()] = n;
  const char* const languages[] = {"english", "chinese", "tchinese", "french", "italian", "german",
                                   "spanish", "russian", "polish", "portuguese", "korean", "japanese"};
  for (const auto& [id, file] : ids) {
    auto it = table.find(id);
    if (it == table.end()) {
      // Recorded without stopping, so one run names all the missing ids; the continue keeps the
      // end iterator from being read.
      ADD_FAILURE() << file << ": text id " << id << " is not in Localization.xml";
      continue;
    }
    // pugixml returns an empty string for a missing attribute, so an absent translation fails just
    // as an empty one does.
    for (const char* language : languages)
      EXPECT_STRNE(it->second.attribute(language).value(), "") << id << " has no " << language << " text";
  }
}

class FlowScenesTest : public FlowTest {
protected:
  /// The lines logged but those about missing pictures and sounds, which come with the art.
  static std::string problems(const LogCapture& log) {
    std::string r, line;
    std::istringstream in(log.text());
    while (std::getline(in, line))
      if (line.find("Audio clip") == std::string::npos && line.find("no such picture") == std::string::npos) r += line + "\n";
    return r;
  }
  bool shown(const char* tag) {
    const Object* o = world.findWithTag(tag);
    return o && o->getComponent<CanvasGroup>()->alpha == 1;
  }
};

TEST_F(FlowScenesTest, TheFlowScenesLoadWithoutProblemsAndCarryWhatTheFlowLooksUp) {
  const fs::path content(QT_CONTENT_DIR);
  BuildList build;
  ASSERT_TRUE(build.load(content / "build.json"));
  // Installed before the first load, so that the cases run on the scenes named in build.json and
  // not on builders of the fixture.
  SceneFiles::install(build);
  struct Case {
    int index;
    std::vector<std::string> tags;
  };
  const Case cases[] = {{0, {}},           {2, {"Cutscene"}}, {93, {}},           {94, {"Scene"}},
                        {95, {"Scene"}},   {96, {"Scene"}},   {97, {"Scene"}},    {98, {"Scene"}},
                        {99, {"UIFail", "UISucceed"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(build.scene(c.index));
    // A new capture for each scene, opened before its load, ties a message to the scene that
    // caused it. Two frames are run before it is read, so messages from the first updates count
    // too.
    LogCapture log;
    ASSERT_TRUE(world.loadSceneNow(c.index));
    step(2);
    EXPECT_EQ(problems(log), "");
    for (const std::string& tag : c.tags) EXPECT_NE(world.findWithTag(tag), nullptr) << tag;
    // Indices 94 to 98 are the art scenes. Their parallax must have exactly seven layers, and a
    // layer whose reference leads to no object tests false.
    if (c.index >= 94 && c.index <= 98) {
      EXPECT_NE(world.find("Grass1"), nullptr) << "the swaying grass turns at Grass1";
      const TreePos* parallax = world.findWithTag("Scene")->getComponentInChildren<TreePos>();
      ASSERT_NE(parallax, nullptr);
      ASSERT_EQ(parallax->backgroundLayers.size(), 7u);
      for (const ObjectRef& layer : parallax->backgroundLayers) EXPECT_TRUE(layer);
    }
  }
}

// Every level's scene is its level file, in order.
TEST_F(FlowScenesTest, EveryLevelSceneIsItsLevelFile) {
  BuildList build;
  ASSERT_TRUE(build.load(fs::path(QT_CONTENT_DIR) / "build.json"));
  // Stricter than the build list test above, which also accepts a .json scene for a level: here
  // the name must be the default one from levelFileName. levelOfScene turns the build index back
  // into the level number, so index 3 is checked against level 1.
  for (int index = layout::kFirstLevelScene; index <= layout::kLastLevelScene; ++index)
    EXPECT_EQ(build.scene(index), layout::levelFileName(layout::levelOfScene(index))) << "build index " << index;
}

}  // namespace
}  // namespace flow_test
