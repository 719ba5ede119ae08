// One play of the whole game from a first start, headless, with the game's content and scripted
// input: logo, agreement, main menu, world 0, level 1 (the intro skipped with Cancel), level 1
// played by its shipped solution's recorded input, the success menu, Continue to level 2, pause
// and Home, back in the level selection with level 2 open; the save file then holds what the
// run did. The main menu, the world selection and the success menu are drawn by the offscreen
// renderer on the way, checked for being drawn and kept as test artifacts.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../support/fresh_game.h"
#include "app/draw_list.h"
#include "app/renderer.h"
#include "app/runner.h"
#include "elements/animated_bkgd.h"
#include "elements/star_event.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "engine/ui/canvas.h"
#include "flow/black_panel.h"
#include "flow/io_helper.h"
#include "flow/ui_level_select.h"
#include "flow/ui_manager.h"
#include "harness/solution_run.h"
#include "levels/level_run.h"
#include "levels/register_levels.h"
#include "menus/sound_manager.h"
#include "menus/ui_main.h"
#include "player/character_float.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/death_event.h"
#include "player/gravity_ctrl.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using namespace game;

// Plays one input script after another; the test switches when the game reaches a stage.
class StagedInput final : public InputBackend {
public:
  void play(InputScript script) { current_ = std::make_unique<ScriptedInputBackend>(std::move(script)); }
  void fill(InputFrame& frame) override {
    if (current_) current_->fill(frame);
  }

private:
  std::unique_ptr<ScriptedInputBackend> current_;
};

InputScript scriptFile(const std::string& name) {
  InputScript s = InputScript::load(fs::path(QT_TEST_DATA_DIR) / "flow" / name);
  EXPECT_TRUE(s.ok()) << name;
  return s;
}

CanvasGroup* groupWithTag(const char* tag) {
  Object* o = world().findWithTag(tag);
  return o ? o->getComponent<CanvasGroup>() : nullptr;
}
bool shown(const char* tag) {
  const CanvasGroup* g = groupWithTag(tag);
  return g && g->alpha == 1;
}

// The frame as the offscreen renderer draws it, written to the artifacts folder; returns how many
// colours it holds and how much of it differs from its corner (the background).
struct Drawn {
  size_t colours = 0;
  double covered = 0;
};
Drawn screenshot(const std::string& name) {
  const int w = 1280, h = 720;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
  Drawn d;
  if (!surface || !sdl) {
    ADD_FAILURE() << "no offscreen renderer: " << SDL_GetError();
    return d;
  }
  {
    app::Renderer renderer(sdl, true);
    renderer.draw(app::buildDrawList(renderer, w, h));
    SDL_RenderPresent(sdl);
  }
  const fs::path folder = fs::path(QT_BINARY).parent_path() / "test-artifacts";
  fs::create_directories(folder);
  EXPECT_EQ(IMG_SavePNG(surface, (folder / (name + ".png")).c_str()), 0) << IMG_GetError();
  std::set<uint32_t> colours;
  const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
  const uint32_t corner = pixels[0] & 0xFFFFFF;
  size_t differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[y * surface->pitch / 4 + x] & 0xFFFFFF;
      colours.insert(p);
      differ += p != corner;
    }
  d.colours = colours.size();
  d.covered = static_cast<double>(differ) / (w * h);
  SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(surface);
  return d;
}
void expectDrawn(const std::string& name) {
  SCOPED_TRACE(name);
  const Drawn d = screenshot(name);
  EXPECT_GT(d.colours, 8u) << "a drawn screen has more than a few colours";
  EXPECT_GT(d.covered, 0.05) << "and more than its background";
}

class FirstPlayTest : public qt_test::FreshGameTest {};

TEST_F(FirstPlayTest, FromAFirstStartThroughTheMenusIntoLevelOneAndBackHomeWithLevelTwoOpen) {
  registerLevelsTypes();

  // Level 1 is played by the frame-exact input that its shipped solution records.
  const fs::path level1 = levelFilePath(1);
  const LevelRunReport solved = runSolution(level1, solutionFilePath(level1), dir / "solution");
  ASSERT_TRUE(solved.passed()) << solved.json().dump();
  InputScript level1Input = InputScript::parse(solved.recorded, "level 1 (recorded)");
  ASSERT_TRUE(level1Input.ok());

  app::RunOptions options;
  options.headless = true;
  options.dataDir = (dir / "data").string();
  options.content = QT_CONTENT_DIR;
  int exitCode = 0;
  std::unique_ptr<app::Session> session = app::Session::start(options, nullptr, exitCode);
  ASSERT_TRUE(session) << exitCode;
  World& w = session->world();
  StagedInput& input = w.system<InputSystem>().install<StagedInput>();
  input.play(scriptFile("first_play_menus.txt"));

  enum class Stage { Menus, Level1, After, Done } stage = Stage::Menus;
  std::vector<int> scenes;  // the active scene at each change
  bool agreementFirst = false, mainMenu = false, worlds = false, levels = false, pauseInLevel2 = false;
  int64_t introStart = -1, introEnd = -1, levelStart = -1, succeed = -1, after = -1;
  int starsAtSuccess = 0;
  for (int64_t frame = 0; frame < 60 * 90 && stage != Stage::Done; ++frame) {
    ASSERT_TRUE(session->step());
    const int scene = w.activeSceneBuildIndex();
    if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
    switch (scene) {
      case 1:
        if (scenes.size() == 2) {
          if (!agreementFirst && !mainMenu) {
            const UIMain* agreement = w.findObjectOfType<UIMain>();
            agreementFirst = agreement && agreement->object().activeInHierarchy() && !w.findWithTag("UIMenu");
          }
          if (shown("UIMenu") && !mainMenu) mainMenu = true;
          if (shown("UIWorld")) worlds = true;
          if (shown("UILevelSelect")) levels = true;
          if (frame == 399) expectDrawn("main_menu");
          if (frame == 599) expectDrawn("world_selection");
        }
        break;
      case 2:
        if (introStart < 0) introStart = frame;
        if (stage == Stage::Menus && !w.findWithTag("Cutscene")) {
          // The intro has ended and asked for level 1: its first frame is the next one.
          introEnd = frame;
          input.play(std::move(level1Input));
          stage = Stage::Level1;
        }
        break;
      case 3:
        if (levelStart < 0) levelStart = frame;
        if (stage == Stage::Level1 && shown("UISucceed")) {
          succeed = frame;
          starsAtSuccess = StarEvent::starCollected - 1;
          input.play(scriptFile("first_play_after.txt"));
          stage = Stage::After;
          after = frame;
        }
        if (stage == Stage::After && frame == after + 59) expectDrawn("success_menu");
        break;
      case 4:
        if (const Object* pause = w.find("LevelUI/Pause"))
          if (pause->getComponent<CanvasGroup>()->alpha == 1 && UIManager::UIShown) pauseInLevel2 = true;
        break;
      default:
        break;
    }
    if (stage == Stage::After && frame > after + 500) stage = Stage::Done;
  }
  ASSERT_EQ(stage, Stage::Done) << "the play did not get through";

  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 2, 3, 4, 1})) << "logo, menu, intro, level 1, level 2, menu";
  EXPECT_TRUE(agreementFirst) << "a first start opens on the agreement";
  EXPECT_TRUE(mainMenu && worlds && levels);
  EXPECT_LT(introEnd - introStart, 8 * 60) << "the intro was skipped, not played to its end";
  EXPECT_NEAR(introEnd - 990, 18, 1) << "it ends 0.3 s after the Cancel at frame 990";
  EXPECT_EQ(levelStart, introEnd + 1);
  EXPECT_EQ(starsAtSuccess, solved.stars);
  EXPECT_GT(succeed, levelStart);
  EXPECT_TRUE(pauseInLevel2);

  // Back in the menu, on the level selection of world 0, with level 2 open and level 3 not.
  EXPECT_TRUE(shown("UILevelSelect"));
  EXPECT_FALSE(shown("UIMenu"));
  const UILevelSelect* select = w.findObjectOfType<UILevelSelect>();
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(UILevelSelect::_worldNo, 0);
  EXPECT_EQ(select->unlocked, 2);
  ASSERT_GE(select->LB.size(), 3u);
  EXPECT_FALSE(select->LB[0].l_Lock->activeSelf());
  EXPECT_FALSE(select->LB[1].l_Lock->activeSelf());
  EXPECT_TRUE(select->LB[1].l_New->activeSelf()) << "level 2 is not completed yet";
  EXPECT_TRUE(select->LB[2].l_Lock->activeSelf());
  EXPECT_EQ(w.findAllWithTag("BlackPanel").size(), 1u) << "the menu's own panel, the old one gone";

  // The save file: level 1 completed with its stars, level 2 the one entered last.
  const std::optional<std::vector<Level>> saved = IOHelper::GetData((dir / "data" / "GameData.sav").string());
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->size(), 90u);
  for (size_t i = 0; i < saved->size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    Level expected;
    if (i == 0) expected.star = 1 + solved.stars;
    if (i == 1) expected.select = true;
    EXPECT_EQ((*saved)[i], expected);
  }
  session->finish();
  session.reset();
}

}  // namespace
