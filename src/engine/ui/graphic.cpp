/*
 * Works out the colour that images and texts are drawn with, and hands their fields by name to a
 * FieldVisitor. Image and Text visit the shared fields through visitGraphicFields between their
 * own; the tint is not among them.
 */
#include "engine/ui/graphic.h"

#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {
// Same order as the enumerators of Text::Alignment: MiddleCenter has the value 4 and its name sits
// at index 4.
constexpr const char* kAlignmentNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight", "MiddleLeft", "MiddleCenter",
                                           "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
}

std::span<const char* const> enumNames(Text::Alignment) { return kAlignmentNames; }

Color Graphic::drawColor() const {
  Color c = color * tint;
  // The groups scale the alpha alone: 0.5 in `color`, 1 in `tint` and 0.5 from the groups give
  // 0.25.
  c.w *= CanvasGroup::effectAt(object()).alpha;
  return c;
}

void Graphic::visitGraphicFields(FieldVisitor& v) {
  field(v, "color", color);
  field(v, "raycastTarget", raycastTarget);
}

void Image::visitFields(FieldVisitor& v) {
  field(v, "sprite", sprite);
  visitGraphicFields(v);
  field(v, "fillAmount", fillAmount);
}

// Dark grey, readable on the light panels that texts usually sit on.
Text::Text() { color = Color(0.196f, 0.196f, 0.196f, 1.0f); }

void Text::visitFields(FieldVisitor& v) {
  field(v, "text", text);
  field(v, "font", font);
  fieldBounded(v, "fontSize", fontSize, 0, kMaxFontSize);
  visitGraphicFields(v);
  field(v, "alignment", alignment);
  field(v, "outline", outline);
  field(v, "outlineWidth", outlineWidth);
}

}  // namespace engine
