/*
 * Adds the editor's component types to the engine's type registry, each under a string equal to
 * its class name.
 */
#include "editor/register_editor.h"

#include "editor/level_editor.h"
#include "engine/reflect/reflect.h"
#include "flow/editor_play.h"

namespace game {

void registerEditorTypes() {
  engine::Registry& r = engine::Registry::instance();
  r.add<LevelEditor>("LevelEditor");
  r.add<EditorGrid>("EditorGrid");
  r.add<EditorPlay>("EditorPlay");
}

}  // namespace game
