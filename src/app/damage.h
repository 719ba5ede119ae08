#pragma once
// What changed on screen between two frames. Each frame's drawing is a sequence of items (the
// quads and texts drawn over the backdrop, in order), each with a key that equal pixels share
// and the screen rectangle it can touch. Where the two sequences differ, the screen is drawn
// again, clipped to those parts; everywhere else last frame's pixels are still right, so a
// level whose backdrop stands still while the grass sways redraws a small part of the screen.
//
// Nothing here includes SDL: the software renderer uses it, tests read it.
#include <cstdint>
#include <vector>

#include "app/draw_list.h"

namespace app {

/// A rectangle of screen pixels.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  int64_t area() const { return empty() ? 0 : static_cast<int64_t>(w) * h; }
  bool intersects(const PixelRect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
  bool operator==(const PixelRect&) const = default;
};

/// One thing drawn: what it shows (equal keys draw equal pixels) and where it can touch.
struct DrawnItem {
  uint64_t key = 0;
  PixelRect box;
  bool operator==(const DrawnItem&) const = default;
};

/// The key of a quad as the software renderer draws it: an upright rectangle by its whole-pixel
/// placement, any other by its corners; picture, part and colour in both.
uint64_t quadKey(const DrawQuad& q, const QuadPlacement& p);
/// The pixels a quad can touch (a pixel of margin around a turned one for its filtered edges).
PixelRect quadBox(const DrawQuad& q, const QuadPlacement& p);
/// The key of a text drawn on the quad `q`: its string, font, size, alignment and colour too.
uint64_t textKey(const DrawText& t, const DrawQuad& q, const QuadPlacement& p);

/// The parts of a `width` × `height` screen to draw again when the frame that drew `before`
/// is followed by one drawing `after` over the same background: a few rectangles covering every
/// item that changed, appeared or went, where it was and where it is. False when drawing the
/// whole screen costs about as much (the parts would cover most of it).
bool changedParts(const std::vector<DrawnItem>& before, const std::vector<DrawnItem>& after, int width, int height,
                  std::vector<PixelRect>& parts);

}  // namespace app
