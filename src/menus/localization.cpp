#include "menus/localization.h"

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "menus/key_bindings.h"
#include "menus/read_local_file.h"

namespace game {

void Localization::visitFields(engine::FieldVisitor& v) { engine::field(v, "localTextID", localTextID); }

void Localization::start() { Localize(); }

void Localization::Localize() {
  engine::Text* label = getComponent<engine::Text>();
  if (!label) return;
  ReadLocalFile::Lookup found = ReadLocalFile::GetLocalText(localTextID);
  if (found.failed) return;
  // A text that names a steering key ("{Jump}") names the key the player bound to it.
  label->text = KeyBindings::withKeyNames(found.text.value_or(""));
}

}  // namespace game
