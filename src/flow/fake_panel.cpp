/*
 * Plays one animator state by name; without an animator nothing happens.
 */
#include "flow/fake_panel.h"

#include "engine/anim/animator.h"

namespace game {

void FakePanel::FakePanelShow() {
  if (engine::Animator* a = getComponent<engine::Animator>()) a->Play("FakeBlackPanelShow");
}

}  // namespace game
