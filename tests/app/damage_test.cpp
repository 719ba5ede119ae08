// Drawing only what changed: the parts found between two frames cover every item that changed,
// and the software renderer's frames drawn in parts, into a window's pixels, are, pixel for
// pixel, the frames drawn whole offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "../support/played_level.h"
#include "software_canvas.h"
#include "app/damage.h"
#include "app/runner.h"

namespace {

using app::DrawnItem;
using app::PixelRect;

bool covers(const std::vector<PixelRect>& parts, const PixelRect& box) {
  // Every pixel of the box lies in a part (tested at its corners and centre, enough for these).
  auto in = [&](int x, int y) {
    for (const PixelRect& p : parts)
      if (x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) return true;
    return false;
  };
  return in(box.x, box.y) && in(box.x + box.w - 1, box.y) && in(box.x, box.y + box.h - 1) && in(box.x + box.w - 1, box.y + box.h - 1) &&
         in(box.x + box.w / 2, box.y + box.h / 2);
}

}  // namespace

TEST(ChangedParts, CoverWhatChangedWhereItWasAndWhereItIs) {
  const DrawnItem a{1, {10, 10, 20, 20}}, b{2, {200, 100, 30, 30}}, c{3, {400, 300, 10, 10}};
  const DrawnItem aMoved{1, {14, 10, 20, 20}}, bRecoloured{9, {200, 100, 30, 30}};
  const DrawnItem big{5, {100, 150, 500, 300}};
  struct Case {
    const char* what;
    std::vector<DrawnItem> before, after;
    std::vector<PixelRect> mustCover;
  };
  const Case cases[] = {
      {"nothing changed", {a, b, c}, {a, b, c}, {}},
      {"one moved", {a, b, c}, {aMoved, b, c}, {a.box, aMoved.box}},
      {"one recoloured", {a, b, c}, {a, bRecoloured, c}, {b.box}},
      {"one went", {a, b, c}, {a, c}, {b.box}},
      {"one came", {a, c}, {a, b, c}, {b.box}},
      {"two far apart", {a, b, c}, {aMoved, b, DrawnItem{4, c.box}}, {a.box, aMoved.box, c.box}},
      // A large item between two changes, one of which adds an item, is not drawn again.
      {"one changed and one came, far apart", {a, big, c}, {aMoved, big, b, c}, {a.box, aMoved.box, b.box}},
      {"one went and one came", {a, big, b}, {big, b, c}, {a.box, c.box}},
      // Two overlapping items swapped: where they overlap is drawn again.
      {"two swapped and one came", {a, aMoved, c}, {aMoved, a, b, c}, {{14, 10, 16, 20}, b.box}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<PixelRect> parts;
    ASSERT_TRUE(app::changedParts(k.before, k.after, 640, 480, parts));
    int64_t area = 0;
    for (const PixelRect& p : parts) area += p.area();
    if (k.mustCover.empty()) {
      EXPECT_TRUE(parts.empty());
    }
    for (const PixelRect& box : k.mustCover) EXPECT_TRUE(covers(parts, box));
    // Only near what changed: nothing of the items that stayed, far from it.
    EXPECT_LT(area, 640 * 480 / 10);
  }
  // Most of the screen changed: it is drawn whole.
  std::vector<PixelRect> parts;
  EXPECT_FALSE(app::changedParts({DrawnItem{1, {0, 0, 600, 400}}}, {DrawnItem{2, {0, 0, 600, 400}}}, 640, 480, parts));
  // Items partly or wholly off screen are clipped to it.
  ASSERT_TRUE(app::changedParts({DrawnItem{1, {-50, -50, 60, 60}}}, {DrawnItem{1, {5000, 10, 10, 10}}}, 640, 480, parts));
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], (PixelRect{0, 0, 10, 10}));
}

namespace {

// A shipped level played by a script, drawn each step by two software renderers: one drawing
// what changed into pixels without alpha (as into a window), one drawing every frame whole
// offscreen.
struct PlayedLevel : qt_test::PlayedLevel {
  static constexpr int kWidth = 640, kHeight = 360;
  PlayedLevel(int level, const std::string& script) : qt_test::PlayedLevel("damage-test", level, script, kWidth, kHeight) {
    veilsBySdl.renderer->setScreenPixels(nullptr);
  }
  app_test::SoftwareCanvas inParts{kWidth, kHeight, SDL_PIXELFORMAT_RGB888}, whole{kWidth, kHeight};
  // And one more, whose veils SDL lays rather than the renderer in place.
  app_test::SoftwareCanvas veilsBySdl{kWidth, kHeight};
};

}  // namespace

TEST(PartialFrames, FramesDrawnInPartsAreTheFramesDrawnWhole) {
  struct Case {
    int level;
    const char* script;  // standing while the grass sways, walking, a turn; a dark level; a death
    int steps;
    bool veiled;  // a veil over the whole screen comes: the flash of the turn, the dimming of the fail panel
  };
  for (const Case& c : {Case{3, "@20 hold right 40\n@80 tilt right", 110, true}, Case{86, "@20 hold left 30", 50, false},
                        Case{5, "@30 hold right 120\n@40 key space", 220, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    PlayedLevel run(c.level, c.script);
    ASSERT_TRUE(run.session);
    int partFrames = 0, veiledFrames = 0;
    for (int step = 0; step < c.steps; ++step) {
      run.session->step();
      run.inParts.draw();
      run.whole.renderer->redrawAll();
      run.whole.draw();
      run.veilsBySdl.draw();
      if (run.inParts.renderer->drewParts()) ++partFrames;
      if (run.inParts.renderer->stats().veiled) ++veiledFrames;
      // Equal but for rounding: the same picture drawn by another of SDL's blitters (on a
      // frame it is prepared), or a veil blended in place rather than by SDL, may differ by a
      // step of a channel; a part left stale differs by far more.
      const std::vector<uint32_t> b = run.whole.pixels();
      for (const app_test::SoftwareCanvas* other : {&run.inParts, &run.veilsBySdl}) {
        const std::vector<uint32_t> a = other->pixels();
        int differ = 0, first = -1;
        for (size_t i = 0; i < a.size(); ++i) {
          int d = 0;
          for (int shift : {0, 8, 16}) d = std::max(d, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)));
          if (d > 3 && differ++ == 0) first = static_cast<int>(i);
        }
        ASSERT_EQ(differ, 0) << (other == &run.inParts ? "in parts" : "veils by SDL") << ", step " << step << ", first at "
                             << first % PlayedLevel::kWidth << "," << first / PlayedLevel::kWidth;
      }
    }
    EXPECT_GT(partFrames, c.steps / 4) << "many frames of a level change a small part of it";
    EXPECT_EQ(veiledFrames > 0, c.veiled) << veiledFrames << " frames under a veil";
  }
}
