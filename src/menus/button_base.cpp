/*
 * Animates the scale of one target object when the pointer goes down and up. The target is picked
 * in awake. Both handlers stop the tweens on it before starting their own, so a quick release
 * takes over from an unfinished press instead of competing with it.
 */
#include "menus/button_base.h"

#include "engine/core/object.h"
#include "engine/tween/tween.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"

namespace game {

void ButtonBase::visitFields(engine::FieldVisitor& v) {
  engine::Button::visitFields(v);
  engine::field(v, "isOtherTarget", isOtherTarget);
  engine::field(v, "target", target);
}

void ButtonBase::awake() {
  engine::Button::awake();
  const auto& children = object().children();
  target = isOtherTarget ? (children.empty() ? nullptr : children.front()) : &object();
}

void ButtonBase::onPointerDown(const engine::PointerEvent&) {
  if (!target) return;
  // Stopped where it is: the new tween starts from the current scale.
  engine::Tween::stopAll(target);
  engine::Tween::scale(*target, kPressedScale, kPressTime).ease(engine::Ease::OutCubic).unscaled();
}

void ButtonBase::onPointerUp(const engine::PointerEvent&) {
  if (target) {
    engine::Tween::stopAll(target);
    engine::Tween::scale(*target, 1.0f, kReleaseTime).ease(engine::Ease::OutElastic).unscaled();
  }
  // Outside the target test, so a button with nothing to animate still sounds.
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(SoundList::sound_button);
}

}  // namespace game
