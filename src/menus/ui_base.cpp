/*
 * Turns each frame's input into navigation steps and flags for derived menus. Reading stops while
 * the panel's UI group is missing or not interactable, or `canMove` is false. `showMenu` and
 * `showLS` are only set here, so whoever acts on them must clear them.
 */
#include "menus/ui_base.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "menus/panel_fade.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"

namespace game {

void UIBase::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "showMenu", showMenu);
  engine::field(v, "showLS", showLS);
  engine::field(v, "showSpeed", showSpeed);
  engine::field(v, "canMove", canMove);
  engine::field(v, "canSubmit", canSubmit);
  engine::field(v, "maxButton", maxButton);
  engine::fieldBounded(v, "hCount", hCount, 0, kMaxNavigationCount);
  engine::fieldBounded(v, "vCount", vCount, 0, kMaxNavigationCount);
  engine::field(v, "buttonSelected", buttonSelected);
  engine::field(v, "buttons", buttons);
}

void UIBase::start() {
  showSpeed = engine::Time::deltaTime();
  // Four buttons give 3, and an empty list gives -1, so check before using it as an index.
  maxButton = static_cast<int>(buttons.size()) - 1;
}

void UIBase::update() {
  const engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (!group || !group->interactable || !canMove) return;
  const float h = engine::Input::getAxis(engine::InputAxis::Horizontal);
  // Runs every frame the axis is held, with no repeat delay; an override wanting single steps can
  // clear `canMove` until InvokeMove.
  if (h > joystickMove) SetHPlus();
  else if (h < -joystickMove) SetHMinus();
  if (engine::Input::getButtonDown(engine::InputButton::Submit)) {
    // A refused "Submit" also swallows a "Cancel" of the same frame.
    if (!canSubmit) return;
    // Null once the manager has been destroyed; the submit still goes through without its sound.
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(SoundList::sound_button);
    SubmitButton();
  }
  if (engine::Input::getButtonDown(engine::InputButton::Cancel)) showMenu = true;
}

void UIBase::ShowUIPanel(const std::string& panelTag, bool& panelShow) {
  PanelFadeStep(object(), panelTag, showSpeed, panelShow, FadeForm::First);
}

void UIBase::InvokeMove() { canMove = true; }

void UIBase::ShowUIWorld() { object().sendMessage("Show"); }

void UIBase::SubmitButton() { showLS = true; }

}  // namespace game
