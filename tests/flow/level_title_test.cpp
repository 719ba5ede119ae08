// The level's name on screen: the pause menu's line "W-N  Title" in the language chosen, and the
// banner that names the level for a moment when it starts, over a headless run of shipped levels.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "app/text.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "flow/black_panel.h"
#include "flow/level_title.h"
#include "levels/level_builder.h"
#include "levels/level_file.h"
#include "levels/level_run.h"
#include "menus/local.h"
#include "menus/read_local_file.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

class LevelTitleTest : public qt_test::FreshSessionTest {
protected:
  // A headless run of level `level` (1 to 90), or of `levelFile` in its place, in English.
  // On a screen of `width` x `height` pixels, when given.
  void start(int level, const fs::path& levelFile = {}, int width = 0, int height = 0) {
    app::RunOptions o;
    o.level = level;
    o.levelFile = levelFile.string();
    if (width > 0) {
      const fs::path script = dir / "screen.txt";
      std::ofstream(script) << "screen " << width << " " << height << "\n";
      o.input = script.string();
    }
    startSession(o);
    game::ReadLocalFile::_nowLocalType = game::Local::English;
  }
  std::string textOf(const char* path) {
    Object* o = session->world().find(path);
    const Text* text = o ? o->getComponent<Text>() : nullptr;
    return text ? text->text : "<no text at " + std::string(path) + ">";
  }
  RectTransform* bannerRect() {
    Object* o = session->world().find("GameUI/LevelTitle");
    return o ? o->getComponent<RectTransform>() : nullptr;
  }
  float bannerAlpha() {
    Object* o = session->world().find("GameUI/LevelTitle");
    const CanvasGroup* group = o ? o->getComponent<CanvasGroup>() : nullptr;
    return group ? group->alpha : -1.0f;
  }

};

TEST_F(LevelTitleTest, LevelNumbersCountWithinTheirWorld) {
  struct Case {
    int buildIndex;
    const char* number;
  };
  // Fifteen levels to a world, starting at build index 3: 37 - 3 = 34, which is two full worlds
  // and 4 over, hence "3-5". Indices outside 3 to 92 give an empty string.
  for (const Case& c : {Case{3, "1-1"}, Case{17, "1-15"}, Case{18, "2-1"}, Case{37, "3-5"}, Case{92, "6-15"},
                        Case{2, ""}, Case{93, ""}, Case{0, ""}})
    EXPECT_EQ(game::LevelTitle::levelNumber(c.buildIndex), c.number) << "build index " << c.buildIndex;
}

TEST_F(LevelTitleTest, ThePauseMenuNamesTheLevelInTheLanguageChosen) {
  ASSERT_NO_FATAL_FAILURE(start(5));
  steps(3);
  for (const char* panel : {"LevelUI/Pause/MainBackGround/LevelTitle", "LevelUI/PauseV/MainBackGround/LevelTitle"})
    EXPECT_EQ(textOf(panel), "1-5  Spikes Ahead") << panel;
  // A change of language (as the options over the pause menu make) reaches the line.
  game::ReadLocalFile::_nowLocalType = game::Local::Franch;
  // One step must be enough, without restarting the level.
  steps(1);
  for (const char* panel : {"LevelUI/Pause/MainBackGround/LevelTitle", "LevelUI/PauseV/MainBackGround/LevelTitle"})
    EXPECT_EQ(textOf(panel), "1-5  Piques en vue") << panel;
}

TEST_F(LevelTitleTest, TheStartBannerShowsTheLineAndIsGoneAfterItsTime) {
  ASSERT_NO_FATAL_FAILURE(start(5));
  steps(45);  // 0.75 s: faded in, holding
  EXPECT_EQ(textOf("GameUI/LevelTitle"), "1-5  Spikes Ahead");
  EXPECT_FLOAT_EQ(bannerAlpha(), 1.0f);
  steps(105);  // 2.5 s in all
  EXPECT_FLOAT_EQ(bannerAlpha(), 0.0f);
}

TEST_F(LevelTitleTest, TheTutorialLevelKeepsItsHintsClear) {
  ASSERT_NO_FATAL_FAILURE(start(1));
  // Checking every frame over the same 150 steps as the banner test catches even a brief flash.
  for (int frame = 0; frame < 150; ++frame) {
    session->step();
    ASSERT_EQ(bannerAlpha(), 0.0f) << "frame " << frame;
  }
}

// Under --level-file the banner stands in the free band of the file being played, not in that of
// the shipped level it replaces: a low level played in place of a tall one has its band above.
TEST_F(LevelTitleTest, TheBannerFollowsTheLevelFileBeingPlayed) {
  const fs::path file = dir / "low.lvl";
  std::ofstream(file) << "world 1\nlevel 5\ntitle LEVEL_1_5\ngrid\n######\n#....#\n#@*.O#\n######\n";
  const game::LevelParse played = game::loadLevelFile(file);
  ASSERT_TRUE(played.ok()) << played.problems.front().text(file.string());
  const game::HintBand band = game::hintBand(played.level);
  const game::HintBand shipped = game::hintBand(game::loadLevelFile(fs::path(QT_CONTENT_DIR) / game::layout::levelFileName(5)).level);
  ASSERT_NE(band.max.x, shipped.max.x) << "the fixture must differ from the shipped level";

  ASSERT_NO_FATAL_FAILURE(start(5, file));
  steps(2);
  const RectTransform* rect = bannerRect();
  ASSERT_NE(rect, nullptr);
  EXPECT_FLOAT_EQ(rect->anchorMin.x, band.min.x);
  EXPECT_FLOAT_EQ(rect->anchorMax.x, band.max.x);
  EXPECT_FLOAT_EQ(rect->anchorMax.y, band.max.y);
}

// On a tall, a 4:3, a 16:9 and a very wide screen the banner takes the free room of that screen,
// wide enough for its line in every language and clear of the pause button, and the tutorial's
// hints stand in the free band of that screen (above the level on the tall one).
TEST_F(LevelTitleTest, TheBannerAndTheHintsTakeTheFreeRoomOfTheScreensShape) {
  app::TextRenderer text(nullptr);
  if (!text.catalog().primary() || !text.catalog().cjk(app::CjkForm::Japanese)) GTEST_SKIP() << "no fonts installed";
  const struct {
    int width, height;
    bool hintsAbove;  // level 1's hints above the level, else beside it
  } screens[] = {{720, 1280, true}, {960, 720, true}, {1280, 720, false}, {2520, 1080, false}};
  for (const auto& screen : screens) {
    SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
    // 4-7 fills the 16 x 9 view but for two columns each side.
    ASSERT_NO_FATAL_FAILURE(start(52, {}, screen.width, screen.height));
    steps(2);
    const RectTransform* banner = bannerRect();
    ASSERT_NE(banner, nullptr);
    const Text* label = session->world().find("GameUI/LevelTitle")->getComponent<Text>();
    const Rect box = const_cast<RectTransform*>(banner)->rect();
    for (int language = 1; language <= 12; ++language) {
      game::ReadLocalFile::_nowLocalType = static_cast<game::Local>(language);
      text.setLanguageForm(app::cjkFormOfLanguage(game::localName(static_cast<game::Local>(language))));
      const std::string line = game::LevelTitle::line();
      const app::TextRenderer::Block* block = text.render(line, "", label->fontSize, 0, label->alignment);
      ASSERT_NE(block, nullptr);
      EXPECT_LE(block->width, box.width()) << "\"" << line << "\" on one line";
    }
    game::ReadLocalFile::_nowLocalType = game::Local::English;
    const auto own = const_cast<RectTransform*>(banner)->screenCorners();
    const auto pause = session->world().find("LevelUI/PauseButton")->getComponent<RectTransform>()->screenCorners();
    EXPECT_LE(own[2].x, pause[0].x) << "the banner keeps left of the pause button";

    ASSERT_NO_FATAL_FAILURE(start(1, {}, screen.width, screen.height));
    steps(2);
    const RectTransform* hint = session->world().find("TutorHints")->findChild("Hint1")->getComponent<RectTransform>();
    EXPECT_EQ(hint->anchorMax.y >= 1.0f && hint->anchorMin.x > 0.0f, screen.hintsAbove)
        << "hint anchors " << hint->anchorMin.x << "," << hint->anchorMin.y << " to " << hint->anchorMax.x << "," << hint->anchorMax.y;
  }
}

}  // namespace
