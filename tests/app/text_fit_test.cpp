// Every text of the menus fits its box in every language: the shipped menu scenes and prefabs
// are built headless at the reference resolution (1280 x 720, one canvas unit a pixel), each
// text element's texts are set offscreen by the front end's own text renderer, wrapped at the
// width of the element's rectangle as drawing wraps them, and the block they make is measured
// against that rectangle. The lines that name a level are measured with every level's title
// after the widest level number. A text must also keep clear of the texts beside it: the drawn
// blocks of two texts under one parent may not overlap or touch.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "app/text.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/notices.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/device_services.h"
#include "engine/platform/settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "editor/level_editor.h"
#include "flow/level_title.h"
#include "levels/level_builder.h"
#include "levels/level_file.h"
#include "levels/scene_layout.h"
#include "menus/key_bindings.h"
#include "menus/local.h"
#include "menus/localization.h"
#include "menus/read_local_file.h"
#include "menus/sound_manager.h"

using namespace engine;

namespace {
namespace fs = std::filesystem;

// Texts that code puts into an element in place of its authored id, by the end of the element's
// path: every world's name in the world and level selection titles, the states of the options.
struct CodeTexts {
  std::string pathEnd;
  std::vector<std::string> ids;
};
std::vector<CodeTexts> codeTexts() {
  const std::vector<std::string> worlds = {"UI_LEVEL_TYPE1", "UI_LEVEL_TYPE2", "UI_LEVEL_TYPE3",
                                           "UI_LEVEL_TYPE4", "UI_LEVEL_TYPE5", "UI_LEVEL_TYPE6"};
  std::vector<CodeTexts> r = {{"Worlds/Title", worlds}, {"LevelSelect/Title", worlds},
                              {"Window/Fullscreen/Label", {"UI_MENU_ON", "UI_MENU_OFF"}},
                              {"LockInfo/Text", {"UI_MENU_WORLD_LOCKED"}}};
  // A key button of the options: the prompt while it waits for a key, and every key name.
  std::vector<std::string> keyTexts = {"UI_MENU_PRESS_KEY"};
  for (const char* key : {"LEFT", "RIGHT", "UP", "DOWN", "SPACE", "RETURN", "ENTER", "ESCAPE", "BACKSPACE", "TAB", "DELETE",
                          "INSERT", "HOME", "END", "PAGEUP", "PAGEDOWN", "LSHIFT", "RSHIFT", "LCTRL", "RCTRL", "LALT", "RALT"})
    keyTexts.push_back(std::string("UI_KEY_") + key);
  for (const char* action : {"WalkLeft", "WalkRight", "Jump", "TiltLeft", "TiltRight", "Pause"})
    for (const char* slot : {"1", "2"}) r.push_back({std::string("Window/") + action + slot + "/Label", keyTexts});
  // The level editor's screens, which code builds and labels.
  const std::vector<std::string> status = {"UI_EDITOR_NO_LEVELS", "UI_EDITOR_IMPORT_NONE", "UI_EDITOR_EXPORTED", "UI_EDITOR_DOWNLOADED",
                                           "UI_EDITOR_IMPORTED", "UI_EDITOR_IMPORT_REFUSED"};
  std::vector<std::string> problems;
  for (const char* p : {"SECOND_START", "NO_START", "START_SECTION", "NO_PORTAL", "FOURTH_STAR", "BOSS_PAIR", "UNKNOWN_CELL",
                        "NO_DESTINATION", "SECTION_UNREACHED", "LIFT_SPAN", "STEP_HINT", "TOO_LARGE"})
    problems.push_back(std::string("UI_EDITOR_PROBLEM_") + p);
  std::vector<std::string> editStatus = {"UI_EDITOR_PROVING",        "UI_EDITOR_VERDICT_ALL",      "UI_EDITOR_VERDICT_SOME",
                                         "UI_EDITOR_VERDICT_ONE",    "UI_EDITOR_VERDICT_NO_STARS",
                                         "UI_EDITOR_VERDICT_NONE",   "UI_EDITOR_VERDICT_CANCELLED", "UI_EDITOR_VERDICT_NOT_BUILT",
                                         "UI_EDITOR_NO_PROVER",      "UI_EDITOR_FIX_FIRST",        "UI_EDITOR_SAVE_FAILED",
                                         "UI_EDITOR_GRID_HINT", "UI_EDITOR_SOLUTION_FIGURES", "UI_EDITOR_WATCH_FAILED"};
  editStatus.insert(editStatus.end(), problems.begin(), problems.end());
  const std::vector<std::string> settings = {"UI_EDITOR_WORLD",       "UI_EDITOR_FLOATING",   "UI_EDITOR_STILL",
                                             "UI_EDITOR_AMBIENCE",    "UI_EDITOR_TITLE",      "UI_EDITOR_SECTION",
                                             "UI_EDITOR_WIND_GROUP",  "UI_EDITOR_TURN",       "UI_EDITOR_GROUP_START",
                                             "UI_EDITOR_PICK_SWITCHES", "UI_EDITOR_PICK_DESTINATION", "UI_NOTICE_OK",
                                             "UI_EDITOR_LEVEL_NUMBER", "UI_EDITOR_ART",      "UI_EDITOR_ADD_SECTION",
                                             "UI_EDITOR_REMOVE_SECTION", "UI_EDITOR_HINT",   "UI_EDITOR_PICK_STAR"};
  const std::vector<CodeTexts> editor = {
      {"Levels/Title", {"UI_EDITOR_LEVELS", "UI_EDITOR_IMPORT"}}, {"Levels/Status", status},
      {"Levels/New/Label", {"UI_EDITOR_NEW"}}, {"Levels/Open/Label", {"UI_EDITOR_OPEN"}},
      {"Levels/Duplicate/Label", {"UI_EDITOR_DUPLICATE"}}, {"Levels/Rename/Label", {"UI_EDITOR_RENAME"}},
      {"Levels/Delete/Label", {"UI_EDITOR_DELETE"}}, {"Levels/Export/Label", {"UI_EDITOR_EXPORT"}},
      {"Levels/Import/Label", {"UI_EDITOR_IMPORT"}}, {"Levels/Back/Label", {"UI_MENU_BACK"}},
      {"Row1/Label", {"UI_EDITOR_PROVEN"}},
      {"TextEntry/Plate/Prompt", {"UI_EDITOR_NAME_PROMPT", "UI_EDITOR_TITLE_PROMPT", "UI_EDITOR_NAME_TAKEN"}},
      {"TextEntry/Plate/OK/Label", {"UI_NOTICE_OK"}}, {"TextEntry/Plate/Cancel/Label", {"UI_MENU_CANCEL"}},
      {"Confirm/Plate/Text", {"UI_EDITOR_DELETE_CONFIRM"}}, {"Confirm/Plate/Delete/Label", {"UI_EDITOR_DELETE"}},
      {"Confirm/Plate/Cancel/Label", {"UI_MENU_CANCEL"}},
      {"Edit/Back/Label", {"UI_MENU_BACK"}}, {"Edit/Undo/Label", {"UI_EDITOR_UNDO"}}, {"Edit/Redo/Label", {"UI_EDITOR_REDO"}},
      {"Edit/Play/Label", {"UI_EDITOR_PLAY"}}, {"Edit/Watch/Label", {"UI_EDITOR_WATCH"}}, {"Edit/Prove/Label", {"UI_EDITOR_PROVE", "UI_MENU_CANCEL"}},
      {"Edit/Paint/Label", {"UI_EDITOR_PAINT"}}, {"Edit/Fill/Label", {"UI_EDITOR_FILL"}},
      {"Edit/Move/Label", {"UI_EDITOR_MOVE"}}, {"Edit/Pick/Label", {"UI_EDITOR_PICK"}},
      {"Edit/Side", {"UI_EDITOR_LEVEL", "UI_EDITOR_ELEMENT", "UI_EDITOR_PICK_DESTINATION", "UI_EDITOR_PICK_SWITCHES", "UI_EDITOR_PICK_STAR"}},
      {"Edit/Problems", problems}, {"Edit/Status", editStatus}, {"Edit/Name", {"UI_EDITOR_PROVEN"}}};
  r.insert(r.end(), editor.begin(), editor.end());
  for (int i = 1; i <= 6; ++i) r.push_back({"Edit/Setting" + std::to_string(i) + "/Label", settings});
  return r;
}

// Numbers that code writes, at their widest in play, by the end of the element's path.
const std::vector<std::pair<std::string, std::string>> kCodeNumbers = {
    {"Info/Star", "45 / 45"}, {"Info/Death", "9999"}, {"Row1/Label", "A level of a long name 1234"}, {"Edit/Name", "A level of a long name 1234"}};

// Every level title's id in the localisation table.
std::vector<std::string> levelTitleIds() {
  std::vector<std::string> ids;
  if (const auto doc = game::ReadLocalFile::ReadAndLoadXml())
    for (const pugi::xml_node text : doc->child("Localization").children())
      if (std::string id = text.attribute("id").value(); id.starts_with("LEVEL_")) ids.push_back(std::move(id));
  return ids;
}

class TextFitTest : public qt_test::FreshGameTest {
protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    DeviceServices::install(nullptr);
  }
  void TearDown() override {
    world.reset();
    FreshGameTest::TearDown();
  }
  std::unique_ptr<World> world;
};

// A text element, its box and the ids whose texts it shows.
struct Box {
  std::string where;
  const Text* text = nullptr;
  Rect rect;
  std::set<std::string> ids;
  std::string prefix;  // shown before each text
  std::string literal;  // a number that code writes, in place of ids
  const Object* parent = nullptr;
  // Drawn at the same time as its siblings, upright: only such texts are checked against each
  // other (one of the hints, a caption that fades in after another, a rotated panel are not).
  bool besideOthers = false;
  Vec2 top{0}, bottom{0}, left{0}, right{0};  // the rectangle's edges on the screen: y of top, bottom; x of left, right
};

// The part of the box that a block of w x h pixels covers, by the text's alignment: x0, x1, y0, y1.
std::array<float, 4> inkOf(const Box& b, int w, int h) {
  const int a = static_cast<int>(b.text->alignment);
  const int col = a % 3, row = a / 3;
  const float l = b.left.x, r = b.right.x, t = b.top.y, btm = b.bottom.y;
  const float down = btm >= t ? 1.0f : -1.0f;
  const float x0 = col == 0 ? l : col == 1 ? (l + r - static_cast<float>(w)) * 0.5f : r - static_cast<float>(w);
  const float y0 = row == 0 ? t : row == 1 ? (t + btm) * 0.5f - down * static_cast<float>(h) * 0.5f : btm - down * static_cast<float>(h);
  const float y1 = y0 + down * static_cast<float>(h);
  return {x0, x0 + static_cast<float>(w), std::min(y0, y1), std::max(y0, y1)};
}

void collect(Object& o, const std::string& file, std::vector<Box>& out) {
  const Text* text = o.getComponent<Text>();
  auto* rect = o.getComponent<RectTransform>();
  if (text && rect) {
    Box b{file + ": " + o.path(), text, rect->rect(), {}, {}, {}, o.parent()};
    const auto c = rect->screenCorners();  // bottom-left, top-left, top-right, bottom-right
    b.top = c[1];
    b.bottom = c[0];
    b.left = c[0];
    b.right = c[2];
    const auto* group = o.getComponent<CanvasGroup>();
    b.besideOthers = o.activeSelf() && !(group && group->alpha == 0.0f) && std::abs(c[0].x - c[1].x) < 0.5f;
    if (const auto* local = o.getComponent<game::Localization>(); local && !local->localTextID.empty())
      b.ids.insert(local->localTextID);
    const std::string path = o.path();
    for (const CodeTexts& texts : codeTexts())
      if (path.ends_with(texts.pathEnd)) b.ids.insert(texts.ids.begin(), texts.ids.end());
    if (o.getComponent<game::LevelTitle>()) {
      const std::vector<std::string> titles = levelTitleIds();
      EXPECT_EQ(titles.size(), 90u) << "every level has a title";
      b.ids.insert(titles.begin(), titles.end());
      b.prefix = "6-15  ";
    }
    for (const auto& [end, number] : kCodeNumbers)
      if (path.ends_with(end)) b.literal = number;
    if (!b.ids.empty() || !b.literal.empty()) out.push_back(std::move(b));
  }
  for (Object* child : o.children()) collect(*child, file, out);
}

// Every box's texts, in every language, fit the box and keep apart from their siblings' texts.
void checkFit(app::TextRenderer& renderer, const std::vector<Box>& boxes) {
  std::map<std::string, std::pair<int, int>> measured;  // one layout per distinct text and box
  for (int language = 1; language <= 12; ++language) {
    const auto local = static_cast<game::Local>(language);
    const std::string_view name = game::localName(local);
    renderer.setLanguageForm(app::cjkFormOfLanguage(name));
    game::ReadLocalFile::_nowLocalType = local;
    std::vector<std::vector<std::array<float, 4>>> inks(boxes.size());  // every text's drawn block, per box
    std::vector<std::vector<std::string>> shown(boxes.size());
    for (size_t bi = 0; bi < boxes.size(); ++bi) {
      const Box& b = boxes[bi];
      // Drawing wraps at the rectangle's width in pixels, rounded (renderer.cpp).
      const int wrap = static_cast<int>(b.rect.width() + 0.5f);
      std::vector<std::pair<std::string, std::string>> texts;  // id (or "number"), text
      if (!b.literal.empty()) texts.emplace_back("number", b.literal);
      for (const std::string& id : b.ids) {
        const game::ReadLocalFile::Lookup found = game::ReadLocalFile::GetLocalText(id);
        ASSERT_FALSE(found.failed);
        texts.emplace_back(id, found.text && !found.text->empty()
                                   ? b.prefix + engine::Notices::format(*found.text, {"14"})
                                   : std::string());
      }
      for (const auto& [id, text] : texts) {
        if (text.empty()) {
          ADD_FAILURE() << b.where << ": " << id << " has no text in " << name;
          continue;
        }
        const std::string key = std::string(name) + '\x1f' + text + '\x1f' + std::to_string(b.text->fontSize) + '\x1f' +
                                std::to_string(wrap);
        auto it = measured.find(key);
        if (it == measured.end()) {
          const app::TextRenderer::Block* block = renderer.render(text, b.text->font, b.text->fontSize, wrap, b.text->alignment);
          ASSERT_NE(block, nullptr) << b.where << ": " << id;
          it = measured.emplace(key, std::make_pair(block->width, block->height)).first;
          renderer.endFrame();
        }
        const auto [w, h] = it->second;
        EXPECT_TRUE(w <= wrap && h <= b.rect.height() + 0.5f)
            << b.where << ": " << id << " in " << name << " is " << w << " x " << h << " px in a box of " << b.rect.width()
            << " x " << b.rect.height() << " (\"" << text << "\")";
        inks[bi].push_back(inkOf(b, w, h));
        shown[bi].push_back(text);
      }
    }
    // Texts side by side under one parent keep a few pixels apart.
    constexpr float kGap = 4.0f;
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        if (boxes[i].parent != boxes[j].parent || !boxes[i].besideOthers || !boxes[j].besideOthers) continue;
        for (size_t a = 0; a < inks[i].size(); ++a)
          for (size_t c = 0; c < inks[j].size(); ++c) {
            const auto& p = inks[i][a];
            const auto& q = inks[j][c];
            const bool apart = p[1] + kGap <= q[0] || q[1] + kGap <= p[0] || p[3] + kGap <= q[2] || q[3] + kGap <= p[2];
            EXPECT_TRUE(apart) << boxes[i].where << " (\"" << shown[i][a] << "\") and " << boxes[j].where << " (\""
                               << shown[j][c] << "\") touch in " << name;
          }
      }
  }
}

}  // namespace

TEST_F(TextFitTest, EveryMenuTextFitsItsBoxInEveryLanguage) {
  app::TextRenderer renderer(nullptr);
  if (!renderer.catalog().primary()) GTEST_SKIP() << "no font is installed";
  for (app::CjkForm form : {app::CjkForm::SimplifiedChinese, app::CjkForm::TraditionalChinese, app::CjkForm::Japanese,
                            app::CjkForm::Korean})
    if (!renderer.catalog().cjk(form)) GTEST_SKIP() << "no CJK face is installed for form " << static_cast<int>(form);

  // The menu scene (with the options panel and the fade panel it places), the logo and the
  // intro, and the in-level menus and screen layer that the shared scene and levels place.
  world = std::make_unique<World>();
  std::vector<Box> boxes;
  LogCapture quiet;
  for (const char* scene : {"scenes/menu.json", "scenes/logo.json", "scenes/intro.json"}) {
    const std::vector<Object*> before = world->roots();
    ASSERT_TRUE(SceneFiles::loadFile(fs::path(QT_CONTENT_DIR) / scene)) << scene;
    for (Object* root : world->roots())
      if (std::find(before.begin(), before.end(), root) == before.end()) collect(*root, scene, boxes);
  }
  for (const char* prefab : {"level_ui", "game_ui"}) {
    Object* root = SceneFiles::instantiatePrefab(prefab);
    ASSERT_NE(root, nullptr) << prefab;
    collect(*root, std::string("prefabs/") + prefab + ".json", boxes);
  }
  ASSERT_GT(boxes.size(), 60u) << "the menus' text elements were found";

  checkFit(renderer, boxes);
}

TEST_F(TextFitTest, EveryTextOfTheLevelEditorFitsItsBoxInEveryLanguage) {
  app::TextRenderer renderer(nullptr);
  if (!renderer.catalog().primary() || !renderer.catalog().cjk(app::CjkForm::Japanese))
    GTEST_SKIP() << "the fonts of scripts/install-deps are not installed";
  world = std::make_unique<World>();
  LogCapture quiet;
  game::LevelEditor& editor = game::LevelEditor::ensureOne();
  const std::optional<std::string> name = editor.store().create();
  ASSERT_TRUE(name);
  ASSERT_TRUE(editor.openLevel(*name));
  // Each screen shows while it is measured, as it is drawn.
  std::vector<Box> boxes;
  for (const char* screen : {"Levels", "TextEntry", "Confirm", "Edit"}) {
    Object* o = editor.object().findChild(screen);
    ASSERT_NE(o, nullptr) << screen;
    o->setActive(true);
    collect(*o, "the level editor", boxes);
    o->setActive(false);
  }
  ASSERT_GT(boxes.size(), 30u) << "the editor's text elements were found";
  checkFit(renderer, boxes);
}

namespace {

// Characters that no line may start with, and those that none may end with, in any language.
constexpr std::u32string_view kNeverFirst =
    U"。，、．！？：；）］」』】〕〉》ー…ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ.,:;!?)]»";
constexpr std::u32string_view kNeverLast = U"（［「『【〔〈《([«¡¿";

bool isSpaceChar(char32_t c) { return c == U' ' || c == U'\u3000'; }
bool isHangulChar(char32_t c) { return c >= 0xAC00 && c <= 0xD7AF; }
bool isLatinOrCyrillicLetter(char32_t c) {
  return (c < 0x80 && std::isalpha(static_cast<int>(c))) || (c >= 0xC0 && c <= 0x24F) || (c >= 0x400 && c <= 0x4FF);
}


}  // namespace

TEST_F(TextFitTest, EveryTextBreaksItsLinesByTheRulesOfItsScript) {
  app::TextRenderer renderer(nullptr);
  if (!renderer.catalog().primary() || !renderer.catalog().cjk(app::CjkForm::Japanese))
    GTEST_SKIP() << "the fonts of scripts/install-deps are not installed";
  const auto doc = game::ReadLocalFile::ReadAndLoadXml();
  ASSERT_TRUE(doc);
  std::vector<std::string> ids;
  for (const pugi::xml_node text : doc->child("Localization").children()) ids.emplace_back(text.attribute("id").value());
  ASSERT_GT(ids.size(), 150u);

  constexpr int kSize = 28;
  int broken = 0;  // lines broken inside a paragraph, so the checks below do check something
  for (int language = 1; language <= 12; ++language) {
    const auto local = static_cast<game::Local>(language);
    const std::string_view name = game::localName(local);
    renderer.setLanguageForm(app::cjkFormOfLanguage(name));
    game::ReadLocalFile::_nowLocalType = local;
    for (const std::string& id : ids) {
      const game::ReadLocalFile::Lookup found = game::ReadLocalFile::GetLocalText(id);
      if (found.failed || !found.text || found.text->empty()) continue;
      const std::string text = game::KeyBindings::withKeyNames(engine::Notices::format(*found.text, {"14", "3"}));
      const std::u32string whole = app::decodeUtf8(text);
      for (const int wrap : {150, 260, 420}) {
        const std::vector<std::u32string> lines = renderer.lines(text, "", kSize, wrap);
        ASSERT_FALSE(lines.empty()) << id;
        const std::string where = id + " in " + std::string(name) + " at " + std::to_string(wrap) + " px";
        size_t at = 0;  // where the line stands in the whole text
        for (size_t n = 0; n < lines.size(); ++n) {
          const std::u32string& line = lines[n];
          if (line.empty()) continue;
          const size_t found_at = whole.find(line, at);
          ASSERT_NE(found_at, std::u32string::npos) << where << ": a line that is not in the text";
          at = found_at + line.size();
          const bool softBreak = n + 1 < lines.size() && at < whole.size() && whole[at] != U'\n';
          if (n > 0) {
            EXPECT_EQ(kNeverFirst.find(line.front()), std::u32string_view::npos) << where << ": line starts \"" << app::encodeUtf8(line) << "\"";
          }
          if (!softBreak) continue;
          ++broken;
          EXPECT_EQ(kNeverLast.find(line.back()), std::u32string_view::npos) << where << ": line ends \"" << app::encodeUtf8(line) << "\"";
          // Korean, Latin and Cyrillic words break at a space or after a hyphen, unless the word
          // alone is wider than the line.
          const char32_t last = line.back(), next = whole[at];
          const bool inWord = (isHangulChar(last) || isLatinOrCyrillicLetter(last)) &&
                              (isHangulChar(next) || isLatinOrCyrillicLetter(next));
          if (inWord) {
            size_t wb = found_at + line.size(), we = wb;
            while (wb > 0 && !isSpaceChar(whole[wb - 1])) --wb;
            while (we < whole.size() && !isSpaceChar(whole[we])) ++we;
            const std::string word = app::encodeUtf8(std::u32string_view(whole).substr(wb, we - wb));
            const app::TextRenderer::Block* alone = renderer.render(word, "", kSize, 0, Text::Alignment::UpperLeft);
            ASSERT_NE(alone, nullptr);
            EXPECT_GT(alone->width, wrap) << where << ": \"" << word << "\" is cut though it fits a line";
          }
        }
        const app::TextRenderer::Block* block = renderer.render(text, "", kSize, wrap, Text::Alignment::UpperLeft);
        ASSERT_NE(block, nullptr) << where;
        EXPECT_LE(block->width, wrap) << where << ": \"" << text << "\"";
        renderer.endFrame();
      }
    }
  }
  EXPECT_GT(broken, 1000) << "the texts were wrapped";
}

// The tutorial's hints fit the box inside their band's margin, in every language, on a tall, a
// 4:3, a 16:9 and a very wide screen: the band of that screen's shape, the text set at the size
// the screen gives it.
TEST_F(TextFitTest, TutorialHintsStayInsideTheirMarginOnEveryScreenShape) {
  app::TextRenderer renderer(nullptr);
  if (!renderer.catalog().primary() || !renderer.catalog().cjk(app::CjkForm::Japanese))
    GTEST_SKIP() << "the fonts of scripts/install-deps are not installed";
  constexpr float kHintFontSize = 28.0f;  // as the level builder sets it
  int hints = 0;
  for (int level = 1; level <= 90; ++level) {
    const game::LevelParse parsed = game::loadLevelFile(fs::path(QT_CONTENT_DIR) / game::layout::levelFileName(level));
    ASSERT_TRUE(parsed.ok()) << level;
    if (parsed.level.steps.empty()) continue;
    const Vec2 reach = game::playReach(parsed.level);
    for (const Vec2 screen : {Vec2(720, 1280), Vec2(960, 720), Vec2(1280, 720), Vec2(2520, 1080)}) {
      // The level's screen layers scale by the smaller ratio to the 1280 x 720 reference.
      const float scale = std::min(screen.x / 1280.0f, screen.y / 720.0f);
      const Vec2 canvas = screen / scale;
      const game::HintBand band = game::hintBand(reach, game::viewHalfOn(screen));
      const Vec2 box = (band.max - band.min) * canvas - Vec2(game::kHintInset);
      const int wrap = static_cast<int>(std::floor(box.x * scale + 0.5f));
      const int size = static_cast<int>(std::lround(kHintFontSize * scale));
      for (int language = 1; language <= 12; ++language) {
        const auto local = static_cast<game::Local>(language);
        renderer.setLanguageForm(app::cjkFormOfLanguage(game::localName(local)));
        game::ReadLocalFile::_nowLocalType = local;
        for (const game::StepLink& step : parsed.level.steps) {
          const std::string text = game::KeyBindings::withKeyNames(game::ReadLocalFile::GetLocalText(step.hint).text.value_or(""));
          const app::TextRenderer::Block* block = renderer.render(text, "", size, wrap, Text::Alignment::MiddleCenter);
          ASSERT_NE(block, nullptr) << step.hint;
          ++hints;
          EXPECT_TRUE(block->width <= wrap && block->height <= box.y * scale)
              << "level " << level << " at " << screen.x << " x " << screen.y << ", " << game::localName(local) << ": \""
              << text << "\" is " << block->width << " x " << block->height << " px in a box of " << wrap << " x "
              << box.y * scale;
        }
        renderer.endFrame();
      }
    }
  }
  EXPECT_GT(hints, 100) << "the tutorial's hints were measured";
}
