// Readers of outside data given inputs that once broke them (the fuzz targets of fuzz/ found
// them), each with the outcome that is sound.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "../support/file_text.h"
#include "../support/fresh_game.h"
#include "app/runner.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/anim/particle_effect.h"
#include "engine/anim/renderers.h"
#include "engine/platform/crypto.h"
#include "engine/platform/settings.h"
#include "flow/io_helper.h"
#include "flow/save_key.h"
#include "levels/level_file.h"

namespace {

std::string readContent(const std::string& relative) { return qt_test::fileText(std::string(QT_CONTENT_DIR) + "/" + relative); }

// Each test starts from a fresh program with a folder of its own.
class OddInputTest : public qt_test::FreshGameTest {};

// A line of white space other than spaces and tabs (vertical tab, form feed) in the header or
// the links is a blank line: the level reads as it does without it.
TEST_F(OddInputTest, ALevelLineOfOtherWhiteSpaceIsABlankLine) {
  const std::string good = readContent("levels/1-01.lvl");
  const game::LevelParse plain = game::parseLevel(good, "1-01.lvl");
  ASSERT_TRUE(plain.ok()) << "the fixture is the shipped level 1-01";
  struct Case {
    const char* after;  // the new line goes after the first line that ends with this
    const char* line;
  };
  const Case cases[] = {
      {"world 1\n", "\v\n"},
      {"world 1\n", "\f \t\r\n"},
      {"links\n", "\v\f\n"},
      {"links\n", " \v # a comment\n"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    const size_t at = text.find(c.after);
    ASSERT_NE(at, std::string::npos) << c.after;
    text.insert(at + std::string(c.after).size(), c.line);
    SCOPED_TRACE(::testing::PrintToString(std::string(c.line)) + " after " + ::testing::PrintToString(std::string(c.after)));
    const game::LevelParse odd = game::parseLevel(text, "odd.lvl");
    EXPECT_TRUE(odd.ok()) << (odd.problems.empty() ? "" : odd.problems.front().text("odd.lvl"));
    EXPECT_EQ(odd.level.title, plain.level.title);
    EXPECT_EQ(odd.level.steps.size(), plain.level.steps.size());
    EXPECT_EQ(odd.level.placed.size(), plain.level.placed.size());
  }
}

// A number too large for a double is damaged data like any other in each JSON reader of outside
// files: the scene reader, the settings store and the save file name it and go on.
TEST_F(OddInputTest, ANumberTooLargeForADoubleIsDamagedDataNotACrash) {
  namespace fs = std::filesystem;
  const std::string numbers[] = {"1E400", "-1e999", "1" + std::string(400, '0')};
  for (const std::string& number : numbers) {
    SCOPED_TRACE(number.substr(0, 8));
    engine::Json scene;
    std::string error;
    EXPECT_FALSE(engine::parseJsonText("{\"objects\": [], \"x\": " + number + "}", scene, error));
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;

    const fs::path settings = dir / "settings.json";
    std::ofstream(settings) << "{\"VolumeMusic\": " << number << "}";
    engine::LogCapture log;
    EXPECT_EQ(engine::Settings(settings).getFloat("VolumeMusic", 0.8f), 0.8f);
    EXPECT_TRUE(log.contains(settings.string()) && log.contains("number overflow")) << log.text();

    const fs::path save = dir / "GameData.sav";
    const std::optional<std::string> cipher =
        engine::encryptText("{\"target\":[{\"star\":" + number + "}]}", game::SaveKey::get());
    ASSERT_TRUE(cipher);
    std::ofstream(save) << *cipher;
    error.clear();
    EXPECT_FALSE(game::IOHelper::GetData(save.string(), &error));
    EXPECT_NE(error.find("number overflow"), std::string::npos) << error;
  }
}

// Scene entries of the wrong type are reported by object and entry, and the objects are built
// with what is left.
TEST_F(OddInputTest, SceneEntriesOfTheWrongTypeAreReportedAndTheObjectsBuilt) {
  struct Case {
    const char* scene;
    const char* object;   // the object built
    const char* message;  // part of the logged error ("" when none)
  };
  const Case cases[] = {
      {R"({"objects": [{"name": 7}]})", "Object", ""},
      {R"({"objects": [{"name": ["A"], "prefab": "no_such_prefab"}]})", "Object", "?: "},
      {R"({"objects": [{"name": "A", "components": [{"type": "Camera", "add": 5}]}]})", "A", "A: Camera: add: expected true or false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    engine::World world;
    engine::Json scene;
    std::string error;
    ASSERT_TRUE(engine::parseJsonText(c.scene, scene, error)) << error;
    engine::LogCapture log;
    EXPECT_TRUE(engine::SceneFiles::loadJson(scene, "odd.json"));
    EXPECT_NE(world.find(c.object), nullptr) << log.text();
    EXPECT_TRUE(log.contains(c.message)) << log.text();
  }
}

// Counts and sizes that a scene sets are bounded, each with a line naming the file, the object and
// the field: a burst of two billion particles once took 23 s and then ran out of memory, a sheet
// of zero cells turned an infinite texture scale into an int, and a face opened at two billion
// pixels would not fit in memory.
TEST_F(OddInputTest, CountsAndSizesFromASceneAreBoundedAndNamed) {
  const char* scene = R"({"objects": [
      {"name": "Sparks", "components": [{"type": "ParticleEffect", "count": 2000000000, "playOnAwake": true}]},
      {"name": "Dust", "components": [{"type": "ParticleEffect", "count": 1e12}]},
      {"name": "Sheet", "components": [{"type": "MeshRenderer"}, {"type": "AniPlay", "divisionX": 0, "divisionY": -3}]},
      {"name": "Strip", "components": [{"type": "MeshRenderer"}, {"type": "ObjectAnim", "division": 0, "fps": 0}]},
      {"name": "Flicker", "components": [{"type": "SpriteRenderer"}, {"type": "FirflyAnimation", "fps": 99999999}]},
      {"name": "Lift", "components": [{"type": "LiftCtrl", "switchOnNumber": -5}]},
      {"name": "Label", "components": [{"type": "Text", "fontSize": 2000000000}]},
      {"name": "Menu", "components": [{"type": "UIBase", "hCount": 100000, "vCount": -1}]}]})";
  engine::World world;
  engine::Json json;
  std::string error;
  ASSERT_TRUE(engine::parseJsonText(scene, json, error)) << error;
  engine::LogCapture log;
  ASSERT_TRUE(engine::SceneFiles::loadJson(json, "odd.json"));
  for (int i = 0; i < 3; ++i) world.step();
  const char* said[] = {
      "odd.json: Sparks: ParticleEffect.count: 2000000000 is outside 0 to 10000; using 10000",
      "odd.json: Dust: ParticleEffect.count: 1000000000000.0 is outside 0 to 10000; using 10000",
      "odd.json: Sheet: AniPlay.divisionX: 0 is outside 1 to 4096; using 1",
      "odd.json: Sheet: AniPlay.divisionY: -3 is outside 1 to 4096; using 1",
      "odd.json: Strip: ObjectAnim.division: 0 is outside 1 to 4096; using 1",
      "odd.json: Strip: ObjectAnim.fps: 0 is outside 1 to 3600; using 1",
      "odd.json: Flicker: FirflyAnimation.fps: 99999999 is outside 1 to 3600; using 3600",
      "odd.json: Lift: LiftCtrl.switchOnNumber: -5 is outside 0 to 1024; using 0",
      "odd.json: Label: Text.fontSize: 2000000000 is outside 0 to 1024; using 1024",
      "odd.json: Menu: UIBase.hCount: 100000 is outside 0 to 1024; using 1024",
      "odd.json: Menu: UIBase.vCount: -1 is outside 0 to 1024; using 0",
  };
  for (const char* line : said) EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
  const auto* sparks = world.find("Sparks")->getComponent<engine::ParticleEffect>();
  EXPECT_EQ(sparks->particles().size(), 10000u);
  for (const char* name : {"Sheet", "Strip"}) {
    const engine::Vec2 scale = world.find(name)->getComponent<engine::MeshRenderer>()->material().mainTextureScale;
    EXPECT_TRUE(std::isfinite(scale.x) && std::isfinite(scale.y)) << name;
  }
}

}  // namespace
