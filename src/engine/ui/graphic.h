#pragma once
// What a user interface draws: images and text, filling their object's layout rectangle. Only
// graphics take pointers: an element without one is never hit (its children may be).
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// The base of images and texts (not a component type of its own).
class Graphic : public Component {
public:
  Color color{1.0f};
  /// False lets pointers pass through this graphic.
  bool raycastTarget = true;
  /// A colour multiplied in when drawn, set by button transitions; not saved.
  Color tint{1.0f};

  /// The colour to draw with: colour, tint and the alpha of the groups above.
  Color drawColor() const;

protected:
  void visitGraphicFields(FieldVisitor& v);
};

class Image : public Graphic {
public:
  /// The picture's name under content/art ("" draws a plain rectangle in the colour).
  std::string sprite;
  /// The part drawn, 0 to 1, filled from the left.
  float fillAmount = 1.0f;

  void visitFields(FieldVisitor& v) override;
};

class Text : public Graphic {
public:
  enum class Alignment {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
  };

  Text();
  std::string text;
  /// The font's name ("" is the front end's default font).
  std::string font;
  /// The largest letters a text may ask for, in element units: far above any screen's needs,
  /// small enough that a face opens at that size.
  static constexpr int kMaxFontSize = 1024;
  int fontSize = 14;  // 0 to kMaxFontSize; 0 draws nothing
  Alignment alignment = Alignment::UpperLeft;
  /// An outline drawn around the letters (none while its alpha is 0), `outlineWidth` element
  /// units wide: keeps a text readable over a bright or busy background.
  Color outline{0.0f, 0.0f, 0.0f, 0.0f};
  float outlineWidth = 2.0f;

  void visitFields(FieldVisitor& v) override;
};

std::span<const char* const> enumNames(Text::Alignment);

}  // namespace engine
