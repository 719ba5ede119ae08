#pragma once
// What one frame shows, as plain data built from the world: the level seen through its camera
// (sprites, mesh renderers, particles), the light pass, and the user interface over it. The SDL
// renderer (renderer.h) draws the list; tests read it. Nothing here includes SDL.
//
// Screen coordinates here are pixels with the origin at the top-left corner and y pointing down,
// as the renderer draws; the engine's input and UI use y up, and the builder flips.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/graphic.h"

namespace app {

/// Picture pixels per world unit for sprites: a picture 100 pixels wide is one unit wide.
constexpr float kPixelsPerUnit = 100.0f;
/// How dark a level that uses lights is drawn: the alpha of the black laid over it.
constexpr float kLitLevelDarkness = 0.6f;
/// Sprites at this sorting order or below are the level's backdrop (its parallax layers): they
/// are drawn as one picture composed of them, made again whenever one of them moves relative to
/// the others, so they should stand still or move together.
constexpr int kBackdropSortingOrder = -10;

/// Pictures by name, as the builder needs them; the renderer's picture store implements it.
class PictureCatalog {
public:
  virtual ~PictureCatalog() = default;
  /// The id of picture `name` of content/art, or -1 when there is none (reported once).
  virtual int find(std::string_view name) = 0;
  /// The picture's own size in pixels (an SVG's declared width and height).
  virtual engine::Vec2 size(int picture) const = 0;
};

/// One picture (or a plain rectangle) on a quadrilateral of the screen.
struct DrawQuad {
  int picture = -1;  // -1: a plain rectangle in `color`
  /// The screen points at the texture coordinates (u0, v0), (u1, v0), (u1, v1), (u0, v1).
  std::array<engine::Vec2, 4> corners{};
  /// u0, v0, u1, v1: the part of the picture drawn, each within 0..1, v up from its bottom row.
  engine::Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
  engine::Color color{1.0f};
};

/// A text element: its string set in its rectangle. The renderer lays it out (it knows the fonts).
struct DrawText {
  std::string text;
  std::string font;
  float pixelSize = 14;  // the font's size on screen, pixels
  engine::Text::Alignment alignment = engine::Text::Alignment::UpperLeft;
  engine::Color color{1.0f};
  /// The rectangle on screen: its lower-left corner and the screen offsets of one element unit
  /// along the rectangle's x and y axes (y of the element pointing up).
  engine::Vec2 origin{0.0f};
  engine::Vec2 xAxis{1.0f, 0.0f};
  engine::Vec2 yAxis{0.0f, -1.0f};
  engine::Vec2 size{0.0f};  // element units
};

/// A glow around a light, laid over the darkened level.
struct DrawLight {
  engine::Vec2 center{0.0f};  // screen pixels
  float radius = 0;           // pixels
  engine::Color color{1.0f};  // colour times intensity
};

/// One UI draw: a quad, or the text `text` indexes.
struct UiDraw {
  DrawQuad quad;
  int text = -1;
};

/// FNV-1a over the bytes of what is drawn: frame hashes and the keys of drawn items.
struct DrawHasher {
  uint64_t h = 1469598103934665603ull;
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
};

struct DrawList {
  int width = 0;
  int height = 0;
  engine::Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};
  std::vector<DrawQuad> world;  // back to front
  int backdrop = 0;             // how many of the first world quads are the backdrop
  bool lit = false;             // the level uses lights: darkened, then the glows added
  std::vector<DrawLight> lights;
  std::vector<UiDraw> ui;  // back to front
  std::vector<DrawText> texts;

  /// A hash of everything drawn: equal lists draw equal frames (so an unchanged frame is skipped).
  uint64_t hash() const;
};

/// Builds the frame the world shows on a screen of `width` × `height` pixels: the main camera's
/// view (or the first enabled camera's; nothing of the level without one), then every canvas.
DrawList buildDrawList(PictureCatalog& pictures, int width, int height);

/// How a quad lies on the screen when it is an upright rectangle: turned by a multiple of a
/// quarter turn, maybe mirrored. Found from the directions in which the picture's right (+u) and
/// its downward (-v) run on the screen.
struct QuadPlacement {
  bool axisAligned = false;
  engine::Vec2 right{1.0f, 0.0f};  // unit screen direction of the picture's +u
  engine::Vec2 down{0.0f, 1.0f};   // unit screen direction of the picture's -v
  int x = 0, y = 0, w = 0, h = 0;  // the covered pixels, corners rounded to whole pixels
};
QuadPlacement placeQuad(const DrawQuad& quad);

}  // namespace app
