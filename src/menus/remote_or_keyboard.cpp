#include "menus/remote_or_keyboard.h"

#include "engine/core/object.h"
#include "engine/input/input.h"

namespace game {

thread_local bool RemoteOrKeyboard::isRemote = false;

void RemoteOrKeyboard::visitFields(engine::FieldVisitor& v) { engine::field(v, "keyObject", keyObject); }

void RemoteOrKeyboard::start() { SetHint(); }

void RemoteOrKeyboard::update() {
  // The remote is tested first: when both are used in one frame its hints win.
  if (engine::Input::getButton(engine::InputButton::Remote) || engine::Input::getAxis(engine::InputAxis::Remote) != 0.0f) {
    isRemote = true;
    SetHint();
  } else if (engine::Input::getButton(engine::InputButton::Keyboard)) {
    isRemote = false;
    SetHint();
  }
}

void RemoteOrKeyboard::SetHint() {
  for (const engine::ObjectRef& holder : keyObject) {
    if (!holder) continue;
    // Direct children only: a hint's own parts may reuse the names.
    for (engine::Object* child : holder->children()) {
      if (child->name == "Remote") child->setActive(isRemote);
      else if (child->name == "Keyboard") child->setActive(!isRemote);
    }
  }
}

void RemoteOrKeyboard::resetClassState() {
  isRemote = false;
}

void RemoteOrKeyboard::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "isRemote", isRemote);
}

}  // namespace game
