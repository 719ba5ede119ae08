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
#include "menus/read_local_file.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

class LevelTitleTest : public qt_test::FreshSessionTest {
protected:
  // A headless run of level `level` (1 to 90), or of `levelFile` in its place, in English.
  void start(int level, const fs::path& levelFile = {}) {
    app::RunOptions o;
    o.level = level;
    o.levelFile = levelFile.string();
    startSession(o);
    game::ReadLocalFile::_nowLocalType = game::Local::English;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) session->step();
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

}  // namespace
