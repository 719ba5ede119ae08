/*
 * Switches a panel between shown and hidden through the UI group on its own object, and plays a
 * state on a panel's background. The object itself stays active in both cases.
 */
#include "flow/show_n_hide.h"

#include "engine/anim/animator.h"
#include "engine/ui/canvas.h"

namespace game {

void playMainBackground(engine::Object& panel, std::string_view state) {
  if (engine::Object* back = panel.findChild("MainBackGround"))
    if (engine::Animator* a = back->getComponent<engine::Animator>()) a->Play(state);
}

void ShowNHide::Show() {
  engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (!group) return;
  group->interactable = true;
  group->blocksRaycasts = true;
  group->alpha = 1;
}

void ShowNHide::Hide() {
  engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (!group) return;
  // Alpha alone would only make the panel invisible; the two flags stop it taking input as well.
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;
}

}  // namespace game
