/*
 * Polls the panel's alpha every frame and acts only while it is exactly 1.
 */
#include "flow/ui_fail.h"

#include "engine/ui/canvas.h"
#include "flow/show_n_hide.h"
#include "player/character_status.h"

namespace game {

void UIFail::visitFields(engine::FieldVisitor& v) { engine::field(v, "changeMenu", changeMenu); }

void UIFail::update() {
  const engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (!group || group->alpha != 1) return;
  // Stands before the changeMenu test, so a block set again while the panel shows is lifted too.
  if (CharacterStatus::avoidInput) CharacterStatus::avoidInput = false;
  if (changeMenu) return;
  playMainBackground(object(), "Show");
  changeMenu = true;
}

}  // namespace game
