/*
 * Draws one world's level buttons from the save records and notes which level the player picks.
 * awake copies the furthest completion and the selected world out of SaveData, start collects the
 * button parts and then draws them, and a later pick sets _levelNo and starts the black panel's
 * animation. Drawing leaves the open-level count in unlocked, which the focus choice and GoToLevel
 * both depend on. The class-level world and level numbers outlive the component.
 */
#include "flow/ui_level_select.h"

#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "flow/save_data.h"
#include "flow/ui_world.h"
#include "menus/menu_focus.h"
#include "menus/panel_fade.h"

namespace game {

thread_local int UILevelSelect::_worldNo = 0;
thread_local int UILevelSelect::_levelNo = 0;

namespace {
void setShown(const engine::ObjectRef& o, bool shown) {
  if (o) o->setActive(shown);
}
}  // namespace

void UILevelSelect::LevelButton::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "l_No", l_No);
  engine::field(v, "l_Lock", l_Lock);
  engine::field(v, "l_New", l_New);
  engine::field(v, "l_StarBack", l_StarBack);
  engine::field(v, "l_Star1", l_Star1);
  engine::field(v, "l_Star2", l_Star2);
  engine::field(v, "l_Star3", l_Star3);
}

void UILevelSelect::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "buttons", buttons);
  engine::field(v, "title", title);
  engine::field(v, "LB", LB);
  engine::field(v, "levelCompleted", levelCompleted);
  engine::field(v, "unlocked", unlocked);
  engine::field(v, "showWorld", showWorld);
  engine::field(v, "showSpeed", showSpeed);
}

void UILevelSelect::awake() {
  save = engine::world().findObjectOfType<SaveData>();
  if (!save) return;
  levelCompleted = save->GetCompleteLevel();
  // GetSelectWorld also writes the first selected record's index to selectLevel, so it has to run
  // before selectLevel is read below; record 37 gives world 2 and place 7.
  _worldNo = save->GetSelectWorld();
  // The selected level's place within its world; GoToLevel sets a level number before any load.
  _levelNo = save->selectLevel % SaveData::kLevelsPerWorld;
}

void UILevelSelect::start() {
  FormLevelButtonClass();
  SetLevelButton();
}

void UILevelSelect::update() {
  if (showWorld) PanelFadeStep(object(), "UIWorld", showSpeed, showWorld);
}

void UILevelSelect::FormLevelButtonClass() {
  LB.clear();
  for (const engine::ObjectRef& b : buttons) {
    LevelButton parts;
    if (engine::Object* button = b.get()) {
      parts.l_No = button->findChild("No");
      parts.l_Lock = button->findChild("Lock");
      parts.l_New = button->findChild("New");
      parts.l_StarBack = button->findChild("StarBack");
      parts.l_Star1 = button->findChild("Star1");
      parts.l_Star2 = button->findChild("Star2");
      parts.l_Star3 = button->findChild("Star3");
    }
    // A missing button still adds an entry of empty parts, so an index in LB stays the same place
    // as in buttons.
    LB.push_back(parts);
  }
}

void UILevelSelect::SetLevelButton() {
  const int w = _worldNo;
  if (engine::Object* worlds = engine::world().findWithTag("UIWorld"))
    if (auto* selection = worlds->getComponent<UIWorld>())
      if (selection->title && title) title->text = selection->title->text;

  // Every button goes back to locked first, so a redraw for another world keeps no marks from the
  // one before.
  for (LevelButton& b : LB) {
    setShown(b.l_Lock, true);
    for (const engine::ObjectRef* part : {&b.l_No, &b.l_New, &b.l_Star1, &b.l_Star2, &b.l_Star3, &b.l_StarBack})
      setShown(*part, false);
    if (b.l_Lock)
      if (auto* button = b.l_Lock->getComponentInParent<engine::Button>()) button->interactable = false;
  }

  constexpr int n = SaveData::kLevelsPerWorld;
  // levelCompleted is one past the furthest completed record, which is also the index of the next
  // level to play. With 20 and world 1 this gives 20 - 15 + 1 = 6 open levels, records 15 to 20;
  // world 2 gives -9, so the loop opens nothing.
  const int count = levelCompleted >= n * w + n ? n : levelCompleted - n * w + 1;
  for (int i = 0; i < count && i < static_cast<int>(LB.size()); ++i) {
    LevelButton& b = LB[static_cast<size_t>(i)];
    const size_t record = static_cast<size_t>(n * w + i);
    const int s = save && record < save->levels.size() ? save->levels[record].star : 0;
    setShown(b.l_Lock, false);
    setShown(b.l_No, true);
    if (b.l_Lock)
      if (auto* button = b.l_Lock->getComponentInParent<engine::Button>()) button->interactable = true;
    if (b.l_No)
      if (auto* number = b.l_No->getComponent<engine::Text>()) number->text = std::to_string(i + 1);
    setShown(b.l_StarBack, true);
    // Once a level is completed, its star value is one more than the stars earned: 3 shows Star1
    // and Star2, and 1 shows neither a star nor the new mark.
    if (s == 0) setShown(b.l_New, true);
    if (s >= 2) setShown(b.l_Star1, true);
    if (s >= 3) setShown(b.l_Star2, true);
    if (s >= 4) setShown(b.l_Star3, true);
  }
  unlocked = count;
  focusPlayedOrNew();
}

void UILevelSelect::focusPlayedOrNew() {
  auto* panel = getComponent<FocusPanel>();
  if (!panel || !save) return;
  // The level played last when it is in this world; else the first open level never completed;
  // else the last open one.
  constexpr int n = SaveData::kLevelsPerWorld;
  const int first = n * _worldNo;
  int place = -1;
  for (int i = 0; i < unlocked && place < 0; ++i)
    if (static_cast<size_t>(first + i) < save->levels.size() && save->levels[static_cast<size_t>(first + i)].select)
      place = i;
  for (int i = 0; i < unlocked && place < 0; ++i)
    if (static_cast<size_t>(first + i) < save->levels.size() && save->levels[static_cast<size_t>(first + i)].star == 0)
      place = i;
  // With no open level this is -1 or lower, and the next test returns before buttons is indexed.
  if (place < 0) place = unlocked - 1;
  if (place < 0 || place >= static_cast<int>(buttons.size())) return;
  if (engine::Object* button = buttons[static_cast<size_t>(place)].get())
    engine::world().system<MenuFocus>().focus(*panel, button);
}

void UILevelSelect::GoToLevel(int levelNo) {
  if (unlocked < 1) return;
  // Set before the animation starts, because the fade panel reads it; it counts from 1, while
  // awake stores a place from 0.
  _levelNo = levelNo;
  if (engine::Object* panel = engine::world().findWithTag("BlackPanel"))
    if (auto* animator = panel->getComponent<engine::Animator>()) animator->Play("BlackPanelShow");
}

void UILevelSelect::ShowUILevelSelect() { object().sendMessage("Show"); }

// Only raises the flag; update then runs the cross-fade steps.
void UILevelSelect::BackButton() { showWorld = true; }

void UILevelSelect::resetClassState() {
  _worldNo = 0;
  _levelNo = 0;
}

void UILevelSelect::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "_worldNo", _worldNo);
  engine::field(v, "_levelNo", _levelNo);
}

}  // namespace game
