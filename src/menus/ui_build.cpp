/*
 * Helpers that build menu controls in code and change their texts later. makeButton places a
 * background and a child named "Label", using rectOf and textOn; buttonLabel and setButtonLabel
 * find that child again by its name, so the name must stay the same in both places.
 */
#include "menus/ui_build.h"

#include "engine/core/world.h"
#include "menus/button_base.h"
#include "menus/read_local_file.h"

namespace game {

engine::RectTransform& rectOf(engine::Object& o, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pivot,
                              engine::Vec2 size, engine::Vec2 position) {
  // Reuses an existing transform, since an object may already have one, and overwrites all five
  // layout values.
  auto* r = o.getComponent<engine::RectTransform>();
  if (!r) r = o.addComponent<engine::RectTransform>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->pivot = pivot;
  r->sizeDelta = size;
  r->anchoredPosition = position;
  return *r;
}

engine::Text& textOn(engine::Object& o, int size, engine::Text::Alignment alignment) {
  auto* t = o.addComponent<engine::Text>();
  t->fontSize = size;
  t->alignment = alignment;
  t->color = engine::Color{1.0f};
  // Keeps the text from catching the pointer, so a click on a label reaches the button beneath.
  t->raycastTarget = false;
  return *t;
}

// Falls back to the identifier when the table fails, the identifier is unknown or the text is
// empty, so a gap shows up as a readable key.
std::string localText(const std::string& id) {
  ReadLocalFile::Lookup found = ReadLocalFile::GetLocalText(id);
  if (found.failed || !found.text || found.text->empty()) return id;
  return *found.text;
}

ButtonBase& makeButton(engine::Object& parent, const std::string& name, const std::string& sprite, engine::Vec2 anchor,
                       engine::Vec2 size, engine::Vec2 position, int fontSize, std::function<void()> onClick) {
  engine::World& w = engine::world();
  engine::Object& o = w.createObject(name, &parent);
  rectOf(o, anchor, anchor, {0.5f, 0.5f}, size, position);
  o.addComponent<engine::Image>()->sprite = sprite;
  auto* button = o.addComponent<ButtonBase>();
  button->addListener(std::move(onClick));
  engine::Object& label = w.createObject("Label", &o);
  // The anchors stretch over the whole button and the negative size insets the label: a 200 by 50
  // button gets a 192 by 46 label.
  rectOf(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-8, -4}, {0, 0});
  textOn(label, fontSize, engine::Text::Alignment::MiddleCenter);
  return *button;
}

engine::Text* buttonLabel(engine::Object& button) {
  engine::Object* label = button.findChild("Label");
  return label ? label->getComponent<engine::Text>() : nullptr;
}

void setText(const engine::ObjectRef& ref, const std::string& text) {
  if (engine::Object* o = ref.get())
    if (auto* t = o->getComponent<engine::Text>()) t->text = text;
}

void setButtonLabel(const engine::ObjectRef& ref, const std::string& text) {
  if (engine::Object* o = ref.get())
    if (engine::Text* t = buttonLabel(*o)) t->text = text;
}

}  // namespace game
