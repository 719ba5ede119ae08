#include "flow/ui_succeed.h"

#include <string>

#include "elements/star_event.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "flow/show_n_hide.h"
#include "player/character_status.h"

namespace game {

void UISucceed::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "star1", star1);
  engine::field(v, "star2", star2);
  engine::field(v, "star3", star3);
  engine::field(v, "changeMenu", changeMenu);
}

bool UISucceed::levelHasStars() {
  // Taken stars are gone from the level by now; a star left (or one the boss turned grey, or
  // one the tutorial has not revealed yet) still lies in it.
  if (StarEvent::starCollected > 1) return true;
  for (engine::Object* root : engine::world().roots())
    if (!root->getComponentsInChildren<StarEvent>(true).empty()) return true;
  return false;
}

void UISucceed::DisplayStars() {
  // A level without stars shows none, rather than three it could never light.
  if (engine::Object* stars = object().findChild("MainBackGround/Stars")) stars->setActive(levelHasStars());
  const int counter = StarEvent::starCollected;
  if (counter < 1 || counter > 4) return;
  if (engine::Animator* a = getComponent<engine::Animator>()) a->Play("SucceedStar" + std::to_string(counter - 1));
}

void UISucceed::update() {
  const engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (!group || group->alpha != 1) return;
  // Lifted on all fully shown frames, not just the first.
  if (CharacterStatus::avoidInput) CharacterStatus::avoidInput = false;
  if (changeMenu) return;
  playMainBackground(object(), "Show");
  DisplayStars();
  changeMenu = true;
}

}  // namespace game
