#pragma once
// Layout rectangles. A `RectTransform` places its object's rectangle inside the parent's one:
// the anchors mark fractions of the parent rectangle, `sizeDelta` adds to the size they span,
// and `anchoredPosition` places the pivot relative to the anchor point (the anchors' box at the
// pivot's fraction). Units are canvas units; the canvas (canvas.h) maps them to screen pixels.
//
// The object's local position follows the anchored position (x and y; z is left alone). Code
// that sets the local position instead moves the anchored position with it, as if it had been
// set: whichever of the two changed since the last layout wins, the anchored position when both did.
#include <array>
#include <cstring>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;

/// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
  Vec2 min{0.0f};
  Vec2 size{0.0f};
  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  float width() const { return size.x; }
  float height() const { return size.y; }
  /// Inclusive of the edges.
  bool contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

class RectTransform : public Component {
public:
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f};

  void visitFields(FieldVisitor& v) override;

  /// The rectangle in the object's own space, relative to its pivot. A canvas's own
  /// rectangle is the whole screen in canvas units.
  Rect rect();
  /// The rectangle of the parent (the canvas for a top element); empty when the parent has no
  /// layout rectangle.
  Rect parentRect();
  /// Brings the local position and the anchored position in line now (layout does it every
  /// frame; call it after moving the parent or the local position to read `anchoredPosition`).
  void sync();

  /// From the rectangle's own space to screen pixels, through every parent and the canvas.
  glm::mat4 localToScreen();
  /// Corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec2, 4> screenCorners();
  /// Whether a screen point (pixels) lies inside the rectangle, as drawn.
  bool containsScreenPoint(Vec2 screen);
  /// A screen point in the rectangle's own space; false when the element is flattened to nothing.
  bool screenToLocal(Vec2 screen, Vec2& local);

  // Layout steps with the parent's rectangle already known (the layout pass walks top-down).
  Rect rectIn(const Rect& parent) const;
  void syncIn(const Rect& parent);
  /// Whether the local and anchored positions are, to the bit, what the last sync left them:
  /// another sync with the same parent rectangle and anchors would then change nothing.
  bool settled() const {
    // Equal both ways: to the bit (a sync would write the same zeros) and as numbers (no NaN,
    // which a sync would treat as a change).
    const Vec3& local = object().transform.localPosition;
    return std::memcmp(&local, &syncedLocal_, sizeof syncedLocal_) == 0 && Vec2(local) == syncedLocal_ &&
           std::memcmp(&anchoredPosition, &syncedAnchored_, sizeof anchoredPosition) == 0 &&
           anchoredPosition == syncedAnchored_;
  }

protected:
  void awake() override { sync(); }

private:
  static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
  Vec2 syncedLocal_{kUnset};
  Vec2 syncedAnchored_{kUnset};  // unset: the first layout (at awake) takes the anchored position as given
};

/// The canvas at the top of `object`'s hierarchy (the topmost object with a Canvas), or null.
Canvas* rootCanvasOf(const Object& object);

/// A screen point in the space of a 2D transform made of a glm matrix (the xy plane at z = 0);
/// false when the matrix flattens the plane.
bool screenToPlane(const glm::mat4& toScreen, Vec2 screen, Vec2& local);

}  // namespace engine
