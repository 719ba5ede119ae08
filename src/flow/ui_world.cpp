/*
 * Drives the world strip from a choice of world to the level selection. awake takes the selected
 * world from the save, and start works out the strip position for each world and which worlds are
 * open. A tap, the axis or a caller changes worldSelected and goes through NeedScroll, which only
 * records the request; the next update with an interactable canvas group starts the slide and the
 * scaling. When the slide ends, its callback shows the information of the world then selected and
 * sets canSubmit.
 */
#include "flow/ui_world.h"

#include <algorithm>

#include "engine/core/notices.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "flow/save_data.h"
#include "flow/ui_level_select.h"
#include "menus/localization.h"
#include "menus/panel_fade.h"
#include "menus/read_local_file.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"

namespace game {

namespace {
void playEffect(const std::string& name) {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(name);
}
}  // namespace

void UIWorld::World::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "worldImage", worldImage);
  engine::field(v, "star", star);
  engine::field(v, "death", death);
  engine::field(v, "unlocked", unlocked);
}

void UIWorld::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "centerSpeed", centerSpeed);
  engine::field(v, "_container", _container);
  engine::field(v, "_childrenPos", _childrenPos);
  engine::field(v, "_targetPos", _targetPos);
  engine::field(v, "_centering", _centering);
  engine::field(v, "_worlds", _worlds);
  engine::field(v, "worldNames", worldNames);
  engine::field(v, "title", title);
  engine::field(v, "showMenu", showMenu);
  engine::field(v, "showLS", showLS);
  engine::field(v, "showSpeed", showSpeed);
  engine::field(v, "vec", vec);
  engine::field(v, "canMove", canMove);
  engine::field(v, "canSubmit", canSubmit);
  engine::field(v, "previousID", previousID);
  engine::field(v, "worldSelected", worldSelected);
}

// The text id goes into the title's Localization before the lookup, so it changes even if the
// lookup fails. A failed lookup leaves the old text standing; one that succeeds without a text
// empties the title.
void UIWorld::setTitle(int world) {
  if (world < 0 || world >= kWorlds) return;
  const std::string& id = worldNames[static_cast<size_t>(world)];
  engine::Text* t = title.get();
  if (!t) return;
  if (Localization* local = t->getComponent<Localization>()) local->localTextID = id;
  ReadLocalFile::Lookup found = ReadLocalFile::GetLocalText(id);
  if (!found.failed) t->text = std::move(found.text).value_or("");
}

// At most one of the two panels shows: the star panel for an open world, LockInfo for a closed
// one. With shown false both are hidden, which is how update and InitWorld clear the strip.
void UIWorld::showInfo(int world, bool shown) {
  if (world < 0 || world >= kWorlds) return;
  const World& w = _worlds[static_cast<size_t>(world)];
  if (w.star && w.star->parent()) w.star->parent()->setActive(shown && w.unlocked);
  // A closed world says what opens it: the levels of the world before still to complete.
  engine::Object* picture = w.worldImage.get();
  engine::Object* lockInfo = picture ? picture->findChild("LockInfo") : nullptr;
  if (!lockInfo) return;
  lockInfo->setActive(shown && !w.unlocked);
  if (!shown || w.unlocked) return;
  const int completed = save ? save->GetCompleteLevel() : 0;
  // With 20 levels completed and 15 to a world, world 2 gives 15 × 2 − 20 = 10. The unlocked flag
  // dates from start while the count is read now, so the floor of 1 keeps a world still marked
  // closed from asking for 0 or fewer.
  const int remaining = std::max(1, SaveData::kLevelsPerWorld * world - completed);
  if (engine::Object* line = lockInfo->findChild("Text"))
    if (auto* t = line->getComponent<engine::Text>()) {
      ReadLocalFile::Lookup found = ReadLocalFile::GetLocalText("UI_MENU_WORLD_LOCKED");
      if (!found.failed && found.text) t->text = engine::Notices::format(*found.text, {std::to_string(remaining)});
    }
}

void UIWorld::awake() {
  save = engine::world().findObjectOfType<SaveData>();
  worldSelected = save ? save->GetSelectWorld() : 0;
  setTitle(worldSelected);
}

void UIWorld::start() {
  const int completed = save ? save->GetCompleteLevel() : 0;
  float parentWidth = 0;
  if (engine::Object* parent = object().parent())
    if (auto* rect = parent->getComponent<engine::RectTransform>()) parentWidth = rect->rect().width();
  _childrenPos.clear();
  for (int i = 0; i < kWorlds; ++i) {
    // For a parent 1280 wide, world 0 gets 640 − 310 = 330 and world 1 gets 640 − 930 = −290, so a
    // step to the right moves the strip 620 to the left.
    _childrenPos.push_back(parentWidth * 0.5f - (kFirstOffset + kSpacing * static_cast<float>(i)));
    World& w = _worlds[static_cast<size_t>(i)];
    const bool open = completed >= SaveData::kLevelsPerWorld * i;
    if (engine::Object* picture = w.worldImage.get()) {
      if (engine::Object* lock = picture->findChild("Lock")) lock->setActive(!open);
      if (auto* image = picture->getComponent<engine::Image>()) image->color = engine::Color(1, 1, 1, open ? 1.0f : 0.5f);
    }
    w.unlocked = open;
  }
  if (_container) containerTransform = _container->getComponent<engine::RectTransform>();
  if (engine::RectTransform* strip = containerTransform.get()) {
    strip->anchoredPosition = engine::Vec2(_childrenPos[static_cast<size_t>(worldSelected)], kStripY);
    strip->sync();
  }
  previousID = worldSelected;
  SetStars();
  // InitWorld shrinks every picture and hides every panel, so the selected world's scale and panel
  // have to be set after it.
  InitWorld();
  if (engine::Object* picture = _worlds[static_cast<size_t>(worldSelected)].worldImage.get())
    picture->transform.localScale = engine::Vec3(1, 1, 0);
  showInfo(worldSelected, true);
  showSpeed = engine::Time::deltaTime();
}

void UIWorld::update() {
  // Both fades are stepped before the interactable test below, so they go on while the panel takes
  // no input.
  if (showMenu) PanelFadeStep(object(), "UIMenu", showSpeed, showMenu);
  if (showLS) {
    engine::Object* levels = engine::world().findWithTag("UILevelSelect");
    // Redrawn on every frame of the fade, so the buttons show the world in _worldNo.
    if (levels)
      if (auto* select = levels->getComponent<UILevelSelect>()) select->SetLevelButton();
    PanelFadeStep(object(), "UILevelSelect", showSpeed, showLS);
  }

  // A move requested while the group is not interactable is kept: _centering stays set until an
  // update gets past this test.
  const engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (!group || !group->interactable) return;

  if (_centering) {
    _centering = false;
    for (int i = 0; i < kWorlds; ++i) showInfo(i, false);
    const float c = centerSpeed;
    centerSpeed += 3.0f * engine::Time::deltaTime();
    if (engine::Object* strip = _container.get()) {
      // A first step toward the target, by the fraction NeedScroll took from the frame time: from
      // 330 to −290 with 0.02 it gives 330 − 620 × 0.02 = 317.6.
      strip->transform.localPosition.x = vec.x + (_targetPos - vec.x) * std::clamp(c, 0.0f, 1.0f);
      if (engine::RectTransform* rect = containerTransform.get()) {
        // The callback runs when the slide ends, by which time this component may be gone; the Ref
        // lets it test for that, which a bare this could not.
        engine::Ref<UIWorld> self = this;
        engine::UiTweens::anchorPosX(*rect, _targetPos, kMoveTime).onComplete([self] {
          if (!self) return;
          self->_centering = false;
          self->previousID = self->worldSelected;
          const World& w = self->_worlds[static_cast<size_t>(self->worldSelected)];
          self->showInfo(self->worldSelected, true);
          self->canSubmit = w.unlocked;
        });
      }
    }
    // previousID still names the world being left, as the callback moves it on only when the slide
    // ends.
    if (engine::Object* before = _worlds[static_cast<size_t>(previousID)].worldImage.get())
      engine::Tween::scale(*before, kSmallScale, kMoveTime);
    if (engine::Object* now = _worlds[static_cast<size_t>(worldSelected)].worldImage.get())
      engine::Tween::scale(*now, 1.0f, kMoveTime);
    setTitle(worldSelected);
  }

  if (canMove) {
    const float h = engine::Input::getAxis(engine::InputAxis::Horizontal);
    if (h > joystickMove) StepWorld(1);
    else if (h < -joystickMove) StepWorld(-1);
    if (engine::Input::getButtonDown(engine::InputButton::Submit)) SubmitWorld();
  }
}

bool UIWorld::StepWorld(int step) { return MoveToWorld(worldSelected + (step > 0 ? 1 : -1)); }

bool UIWorld::MoveToWorld(int index) {
  if (index < 0 || index >= kWorlds || index == worldSelected) return false;
  worldSelected = index;
  playEffect(SoundList::sound_move);
  NeedScroll();
  return true;
}

bool UIWorld::SubmitWorld() {
  // A move of this frame has just set _centering, so a "Submit" with it is ignored.
  if (_centering || !canSubmit) return false;
  playEffect(SoundList::sound_button);
  // Has to be set before the fade starts, since update draws the level buttons from it.
  UILevelSelect::_worldNo = worldSelected;
  object().sendMessageUpwards("ReceiveMessage", std::string("SetLevelButton"));
  showLS = true;
  return true;
}

// Does not go through MoveToWorld, which would play the move sound. The button sound comes first,
// so it is asked for even with an index off the strip, which then changes nothing.
void UIWorld::WorldButton(int index) {
  playEffect(SoundList::sound_button);
  if (index != worldSelected) {
    if (index < 0 || index >= kWorlds) return;
    worldSelected = index;
    NeedScroll();
  } else {
    UILevelSelect::_worldNo = index;
    showLS = true;
  }
}

void UIWorld::NeedScroll() {
  // Until start has filled _childrenPos there is no position to look up, and 0 is used.
  _targetPos = _childrenPos.empty() ? 0.0f : _childrenPos[static_cast<size_t>(worldSelected)];
  centerSpeed = engine::Time::deltaTime();
  if (_container) vec = _container->transform.localPosition;
  _centering = true;
}

void UIWorld::SetStars() {
  for (int i = 0; i < kWorlds; ++i) {
    const World& w = _worlds[static_cast<size_t>(i)];
    if (w.star)
      if (auto* t = w.star->getComponent<engine::Text>()) t->text = std::to_string(save ? save->GetWorldStars(i) : 0) + " / 45";
    if (w.death)
      if (auto* t = w.death->getComponent<engine::Text>()) t->text = std::to_string(save ? save->GetWorldDeaths(i) : 0);
  }
}

void UIWorld::InitWorld() {
  for (int i = 0; i < kWorlds; ++i) {
    if (engine::Object* picture = _worlds[static_cast<size_t>(i)].worldImage.get())
      picture->transform.localScale = engine::Vec3(kSmallScale, kSmallScale, 0);
    showInfo(i, false);
  }
}

void UIWorld::ShowUIWorld() { object().sendMessage("Show"); }

void UIWorld::BackButton() { showMenu = true; }

}  // namespace game
