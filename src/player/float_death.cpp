/*
 * Opens the fail menu found by its tag, doing nothing when the object or its ShowNHide is missing.
 */
#include "player/float_death.h"

#include "flow/show_n_hide.h"

namespace game {

void FloatDeath::ShowUIFail() {
  if (engine::Object* fail = engine::world().findWithTag("UIFail"))
    if (ShowNHide* panel = fail->getComponent<ShowNHide>()) panel->Show();
}

}  // namespace game
