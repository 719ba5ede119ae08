#pragma once
// Building menu elements in code: a layout rectangle, a text, a button with its label, the
// player's text for an id. For screens whose elements depend on data (the notice plate, the
// level editor), where a scene file cannot list them.
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace game {

class ButtonBase;

/// Gives `o` a layout rectangle with these anchors, pivot, size and position (canvas units).
engine::RectTransform& rectOf(engine::Object& o, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pivot,
                              engine::Vec2 size, engine::Vec2 position);
/// A white text of `size` on `o` that lets pointers through.
engine::Text& textOn(engine::Object& o, int size, engine::Text::Alignment alignment);
/// The player's text for a localisation id (the id itself when it has none).
std::string localText(const std::string& id);
/// A button under `parent`, its pivot at its centre, placed from the parent's `anchor`, with a
/// label filling it; `onClick` runs on a click, an Enter on its focus or a tap.
ButtonBase& makeButton(engine::Object& parent, const std::string& name, const std::string& sprite, engine::Vec2 anchor,
                       engine::Vec2 size, engine::Vec2 position, int fontSize, std::function<void()> onClick);
/// The label text of a button made by makeButton.
engine::Text* buttonLabel(engine::Object& button);
/// Sets the text of the element `ref` (nothing when it is gone or shows no text).
void setText(const engine::ObjectRef& ref, const std::string& text);
/// Sets the label of the button `ref` made by makeButton.
void setButtonLabel(const engine::ObjectRef& ref, const std::string& text);

}  // namespace game
