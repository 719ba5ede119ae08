/*
 * Passes menu focus and "Submit" on a picture to the UIWorld found above it in the hierarchy, and
 * does nothing when there is none.
 */
#include "flow/world_pick.h"

#include "engine/core/object.h"
#include "flow/ui_world.h"

namespace game {

void WorldPick::visitFields(engine::FieldVisitor& v) { engine::field(v, "index", index); }

UIWorld* WorldPick::selection() const { return object().getComponentInParent<UIWorld>(); }

void WorldPick::onFocus() {
  if (UIWorld* ui = selection()) ui->MoveToWorld(index);
}

bool WorldPick::onSubmit() {
  if (UIWorld* ui = selection()) ui->SubmitWorld();
  // Reports true even when SubmitWorld refuses.
  return true;
}

bool WorldPick::wantsFirstFocus() {
  const UIWorld* ui = selection();
  return ui && ui->worldSelected == index;
}

}  // namespace game
