#pragma once
// The level's backdrop drawn as one picture: the leading world quads of a draw list that form
// it (its parallax layers) are composed into one opaque picture over the clear colour, and
// each frame draws that picture with one copy. The layers move together (the parallax shifts
// them all by the same amount), so the picture is made again only when their layout relative
// to each other changes: their pictures, sizes, offsets or colours, as a quarter turn of the
// level does (the parallax offsets lie along the world's axes, not the level's).
//
// Each layer is rasterised once and kept as runs of equal pixels (its flat shapes make that a
// small fraction of its pixels), so that composing the picture again at a turn takes a few
// milliseconds instead of rasterising every layer again.
//
// This is the renderer-independent part: which quads form the backdrop, how they lie in the
// picture, composing it and turning pixels by quarter turns. Nothing here includes SDL.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/damage.h"
#include "app/draw_list.h"

namespace app {

/// One layer in the picture's own frame (x along the layers' +u, y along their -v), in pixels.
struct BackdropLayer {
  int picture = -1;
  int x = 0, y = 0, w = 0, h = 0;
  uint32_t tint = 0xFFFFFFFF;  // RGBA, 8 bits each, multiplied into the layer
  bool operator==(const BackdropLayer&) const = default;
};

/// What the composed picture shows; equal layouts compose equal pictures.
struct BackdropLayout {
  std::vector<BackdropLayer> layers;  // back to front
  uint32_t clear = 0;                 // RGB of what lies under the layers
  int w = 0, h = 0;                   // the picture's size in its own frame
  bool operator==(const BackdropLayout&) const = default;
};

/// The backdrop of one frame: the layout, and where the picture lies on the screen.
struct BackdropPlan {
  BackdropLayout layout;
  engine::Vec2 right{1.0f, 0.0f};  // screen direction of the picture's +x
  engine::Vec2 down{0.0f, 1.0f};   // screen direction of the picture's +y
  /// The screen corners of the picture's bottom-left, bottom-right, top-right and top-left, as
  /// a DrawQuad's corners (whole pixels).
  std::array<engine::Vec2, 4> corners{};
  int x = 0, y = 0, w = 0, h = 0;  // the screen rectangle the picture covers
  /// Whether the picture covers the whole screen (nothing of the clear colour is left to fill).
  bool coversScreen = false;
};

/// Plans the backdrop of `list` (its first `list.backdrop` world quads), with every colour
/// scaled by `keep` (a lit level's darkening, clear colour included). None when there is no
/// backdrop of two layers or more, or its quads do not all lie as upright rectangles turned the
/// same way: those are drawn one by one.
bool planBackdrop(const DrawList& list, float keep, BackdropPlan& plan);

/// A picture's pixels as runs of equal pixels, row by row.
struct PixelRuns {
  int w = 0, h = 0;
  std::vector<uint32_t> rowStart;  // h + 1 indices into `runs`, in pairs
  std::vector<uint32_t> runs;      // pairs: how many pixels, the pixel (ARGB)
  /// Every `markStep` pixels of each row: the index into `runs` of the run holding that pixel
  /// and the column where it starts, so that a part of a row is found without walking it.
  int markStep = 0;
  std::vector<uint32_t> marks;
  int marksPerRow() const { return markStep > 0 ? (w + markStep - 1) / markStep : 0; }
  size_t bytes() const { return (rowStart.size() + runs.size() + marks.size()) * sizeof(uint32_t); }
  /// The runs of an ARGB picture (`pitch` in pixels).
  static PixelRuns encode(const uint32_t* pixels, int pitch, int w, int h, int markStep = 128);
  /// Runs read back from elsewhere (`rowStart` and `runs` as the fields hold them), with their
  /// marks made again; false when they do not describe a `w` × `h` picture (a row whose runs do
  /// not add up to its width, an index out of place), which is then not kept.
  static bool fromRows(int w, int h, std::vector<uint32_t> rowStart, std::vector<uint32_t> runs, PixelRuns& out, int markStep = 128);
  /// Writes the picture's pixels into `pixels` (ARGB, `pitch` in pixels).
  void decode(uint32_t* pixels, int pitch) const;
};

struct PixelTurn;

/// Composes the layout's picture into `dst` (ARGB, `pitch` in pixels), lying there as `to`
/// says: the clear colour, then each layer's runs (`runs[i]` for layer i, of its size) with its
/// tint multiplied in, blended by alpha, back to front; split over up to `threads` threads.
/// Only the pixels of `area` (in the picture's frame; empty: all of it) are written.
void composeBackdropPixels(const BackdropLayout& layout, const std::vector<const PixelRuns*>& runs, uint32_t* dst, int pitch,
                           const PixelTurn& to, int threads, PixelRect area = {});

/// How a picture of `w` × `h` pixels in its own frame lies in a buffer when its +x runs along
/// `right` and its +y along `down` (quarter-turn directions, maybe mirrored): pixel (x, y) of
/// the picture is element (ox + x * rx + y * dx, oy + x * ry + y * dy) of the buffer.
struct PixelTurn {
  int ox = 0, oy = 0, rx = 1, ry = 0, dx = 0, dy = 1;
  int bufferW = 0, bufferH = 0;  // the buffer's size: w × h, or h × w when turned sideways
  PixelTurn(int w, int h, engine::Vec2 right, engine::Vec2 down);
};

/// The part of the picture (in its own frame) that the rectangle `buffer` of a buffer holding it
/// as `at` says covers.
PixelRect pictureArea(const PixelTurn& at, const PixelRect& buffer);

/// The colours that carry the picture on past its edges where it does not reach the screen's
/// (a tall or a nearly square screen): the mean colour of its outermost rows (top, bottom) and
/// columns (left, right), RGB in the upper 24 bits as `BackdropLayout::clear`.
struct BackdropEdges {
  uint32_t top = 0, bottom = 0, left = 0, right = 0;
  bool operator==(const BackdropEdges&) const = default;
};

/// The edge colours of a `w` × `h` picture held in `pixels` (ARGB, `pitch` in pixels) as `at`
/// says.
BackdropEdges backdropEdges(const uint32_t* pixels, int pitch, const PixelTurn& at, int w, int h);
/// The same with the buffer's element (x, y) given by `element`.
BackdropEdges backdropEdges(const std::function<uint32_t(int, int)>& element, const PixelTurn& at, int w, int h);

/// A rectangle of the screen that the picture leaves bare, and the colour it is filled with.
struct BackdropBand {
  int x = 0, y = 0, w = 0, h = 0;
  uint32_t rgb = 0;
  bool operator==(const BackdropBand&) const = default;
};

/// The bands of a `screenW` × `screenH` screen around the planned picture, each in the colour of
/// the picture's edge that faces it (whichever way the picture is turned): above and below the
/// picture across the whole screen, left and right of it between those.
std::vector<BackdropBand> backdropBands(const BackdropPlan& plan, const BackdropEdges& edges, int screenW, int screenH);

/// Copies a `w` × `h` picture held as `from` in `src` into `dst` as `to` (32-bit pixels, pitches
/// in pixels), split over up to `threads` threads.
void turnPixels(const uint32_t* src, int srcPitch, const PixelTurn& from, uint32_t* dst, int dstPitch, const PixelTurn& to, int w, int h,
                int threads);

}  // namespace app
