/*
 * Starts the background when the panel's alpha reaches exactly 1 and re-arms once it is anything
 * else, so changeMenu stands for one showing.
 */
#include "flow/ui_pause.h"

#include "engine/ui/canvas.h"
#include "flow/show_n_hide.h"

namespace game {

void UIPause::visitFields(engine::FieldVisitor& v) { engine::field(v, "changeMenu", changeMenu); }

void UIPause::ResumeButton() {
  object().sendMessage("Hide");
  playMainBackground(object(), "Default");
}

void UIPause::update() {
  const engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (!group) return;
  if (group->alpha != 1) {
    changeMenu = false;
  } else if (!changeMenu) {
    playMainBackground(object(), "Show");
    changeMenu = true;
  }
}

}  // namespace game
