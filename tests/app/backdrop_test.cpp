// The level's backdrop: its layers drawn as one composed picture look as the layers drawn one
// by one, and the picture is composed again only when the layers move apart or the level turns.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "../support/fresh_game.h"
#include "software_canvas.h"
#include "app/backdrop.h"
#include "app/raster_cache.h"
#include "engine/anim/renderers.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/input/input_backend.h"
#include "engine/core/log.h"
#include "engine/platform/files.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class BackdropTest : public qt_test::FreshEngineTest {
protected:
  void SetUp() override {
    FreshEngineTest::SetUp();
    registerEngineTypes();
    qt_test::useContent(fs::path(QT_TEST_DATA_DIR) / "frontend");
    world.system<InputSystem>().install<ManualInputBackend>();
    Object& cam = world.createObject("Camera");
    cam.tag = "MainCamera";
    cam.transform.localPosition = Vec3(0, 0, -10);
    cam.addComponent<Camera>()->orthographicSize = 4.5f;  // 80 pixels a unit at 1280 x 720
    scenery = &world.createObject("Scenery");
    // A far layer wider than the screen (corners.png stretched to 20 units: four colours
    // blending into each other) and a near one, an SVG square 4 units across, half see-through.
    far = layer("Far", "corners", 62.5f, Color(0.9f, 0.8f, 1.0f, 1.0f));
    near = layer("Near", "box", 6.25f, Color(1.0f, 0.6f, 0.6f, 0.5f));
    near->transform().localPosition = Vec3(1.3f, -0.7f, -1);
    Object& star = world.createObject("Star", scenery);
    star.addComponent<SpriteRenderer>()->sprite = "star";
  }
  SpriteRenderer* layer(const char* name, const char* sprite, float scale, Color tint) {
    Object& o = world.createObject(name, scenery);
    o.transform.localScale = Vec3(scale);
    SpriteRenderer* s = o.addComponent<SpriteRenderer>();
    s->sprite = sprite;
    s->color = tint;
    return s;
  }
  // The layers as the backdrop, or as ordinary sprites drawn one by one in the same order.
  void asBackdrop(bool yes) {
    far->sortingOrder = app::kBackdropSortingOrder - (yes ? 1 : -1);
    near->sortingOrder = app::kBackdropSortingOrder - (yes ? 0 : -2);
  }
  // How many pixels of the backdrop's frame differ from the layers drawn one by one by more
  // than a rounding step.
  int differingPixels() {
    asBackdrop(false);
    // Twice: the second frame is drawn from the prepared copies, as a frame of play is.
    reference.draw();
    reference.draw();
    asBackdrop(true);
    composed.draw();
    const std::vector<uint32_t> a = reference.pixels(), b = composed.pixels();
    int differ = 0;
    for (size_t i = 0; i < a.size(); ++i)
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF)) > 3) {
          ++differ;
          break;
        }
    return differ;
  }

  World world;
  Object* scenery = nullptr;
  SpriteRenderer *far = nullptr, *near = nullptr;
  app_test::SoftwareCanvas reference{1280, 720}, composed{1280, 720};
};

}  // namespace

TEST_F(BackdropTest, TheComposedBackdropLooksAsItsLayersDrawnOneByOne) {
  struct Case {
    float degrees;
    float mirror;
    bool lit;
  };
  for (Case c : {Case{0, 1, false}, Case{90, 1, false}, Case{180, -1, false}, Case{270, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.degrees) + (c.mirror < 0 ? " mirrored" : "") + (c.lit ? " lit" : ""));
    scenery->transform.localRotation = quatFromEuler(Vec3(0, 0, c.degrees));
    scenery->transform.localScale = Vec3(c.mirror, 1, 1);
    if (c.lit && !scenery->getComponent<Light>()) scenery->addComponent<Light>()->range = 0.01f;
    EXPECT_LE(differingPixels(), 20);
    EXPECT_EQ(composed.renderer->stats().backdropsComposed, 1) << "a turn composes the picture again";
    // Held once: in whole tiles of 128 pixels, a little more than the picture itself.
    EXPECT_EQ(composed.renderer->stats().backdropBytes, size_t{1664} * 1664 * 4);
    EXPECT_LE(differingPixels(), 20);
    EXPECT_EQ(composed.renderer->stats().backdropsComposed, 0);
  }
}

TEST_F(BackdropTest, LayersMovingTogetherKeepThePictureAndMovingApartComposeItAgain) {
  EXPECT_LE(differingPixels(), 20);
  EXPECT_EQ(composed.renderer->stats().backdropsComposed, 1);
  // The parallax moves every layer by the same amount, by fractions of a pixel too.
  for (int step = 1; step <= 3; ++step) {
    for (SpriteRenderer* s : {far, near}) s->transform().localPosition += Vec3(0.013f, -0.021f, 0);
    EXPECT_LE(differingPixels(), 20) << "step " << step;
    EXPECT_EQ(composed.renderer->stats().backdropsComposed, 0) << "step " << step;
  }
  near->transform().localPosition.x += 0.5f;
  EXPECT_LE(differingPixels(), 20);
  EXPECT_EQ(composed.renderer->stats().backdropsComposed, 1);
}

TEST(BackdropPixels, TurningAPictureAndBackLeavesItAsItWas) {
  // A 5 x 3 picture of distinct pixels, turned and mirrored every way, then back.
  std::vector<uint32_t> picture(15);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i + 1);
  const app::PixelTurn upright(5, 3, Vec2(1, 0), Vec2(0, 1));
  for (Vec2 right : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1)})
    for (float flip : {1.0f, -1.0f}) {
      const Vec2 down = Vec2(-right.y, right.x) * flip;
      const app::PixelTurn turn(5, 3, right, down);
      std::vector<uint32_t> turned(15), back(15);
      turnPixels(picture.data(), 5, upright, turned.data(), turn.bufferW, turn, 5, 3, 2);
      // Pixel (x, y) of the picture lies where the turn says.
      EXPECT_EQ(turned[turn.oy * turn.bufferW + turn.ox], 1u);
      EXPECT_EQ(turned[(turn.oy + turn.ry * 4 + turn.dy * 2) * turn.bufferW + turn.ox + turn.rx * 4 + turn.dx * 2], 15u);
      turnPixels(turned.data(), turn.bufferW, turn, back.data(), 5, upright, 5, 3, 1);
      EXPECT_EQ(back, picture) << right.x << "," << right.y << " flip " << flip;
    }
}

TEST(BackdropPixels, APictureComposedInPartsIsThePictureComposedWhole) {
  // Two layers of distinct pixels over a clear colour, 23 x 17 and offset, the front one half
  // see-through; the picture composed whole, and in the parts a screen would show first and
  // the strips around them, in every quarter turn and mirror.
  const int w = 37, h = 29;
  std::vector<uint32_t> back(23 * 17), front(19 * 13);
  for (size_t i = 0; i < back.size(); ++i) back[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  for (size_t i = 0; i < front.size(); ++i) front[i] = (i % 3 ? 0x80000000u : 0xFF000000u) | static_cast<uint32_t>(i * 40503u);
  // Marks every 4 pixels, so that parts of rows are found from them.
  const app::PixelRuns backRuns = app::PixelRuns::encode(back.data(), 23, 23, 17, 4), frontRuns = app::PixelRuns::encode(front.data(), 19, 19, 13, 4);
  app::BackdropLayout layout;
  layout.w = w;
  layout.h = h;
  layout.clear = 0x336699FF;
  layout.layers = {{0, 3, 2, 23, 17, 0xFFFFFFFF}, {1, 15, 14, 19, 13, 0xC0FFA0FF}};
  const std::vector<const app::PixelRuns*> runs = {&backRuns, &frontRuns};
  for (Vec2 right : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1)})
    for (float flip : {1.0f, -1.0f}) {
      SCOPED_TRACE(std::to_string(right.x) + "," + std::to_string(right.y) + " flip " + std::to_string(flip));
      const app::PixelTurn turn(w, h, right, Vec2(-right.y, right.x) * flip);
      std::vector<uint32_t> whole(static_cast<size_t>(w) * h), parts(whole.size(), 0);
      app::composeBackdropPixels(layout, runs, whole.data(), turn.bufferW, turn, 2);
      // The buffer's middle as a screen shows it, then the rest in four strips.
      const app::PixelRect shown{turn.bufferW / 4, turn.bufferH / 3, turn.bufferW / 2, turn.bufferH / 3};
      const app::PixelRect seen = app::pictureArea(turn, shown);
      app::composeBackdropPixels(layout, runs, parts.data(), turn.bufferW, turn, 2, seen);
      // Exactly what the screen shows is written.
      int written = 0, shownRight = 0;
      for (uint32_t p : parts) written += p != 0;
      for (int y = shown.y; y < shown.y + shown.h; ++y)
        for (int x = shown.x; x < shown.x + shown.w; ++x) shownRight += parts[y * turn.bufferW + x] == whole[y * turn.bufferW + x];
      EXPECT_EQ(written, shown.w * shown.h);
      EXPECT_EQ(shownRight, shown.w * shown.h);
      for (const app::PixelRect& strip : {app::PixelRect{0, 0, w, seen.y}, app::PixelRect{0, seen.y + seen.h, w, h - seen.y - seen.h},
                                          app::PixelRect{0, seen.y, seen.x, seen.h}, app::PixelRect{seen.x + seen.w, seen.y, w - seen.x - seen.w, seen.h}})
        app::composeBackdropPixels(layout, runs, parts.data(), turn.bufferW, turn, 1, strip);
      EXPECT_EQ(parts, whole);
    }
}

TEST_F(BackdropTest, WhereThePictureDoesNotReachTheScreensEdgesTheScreenTakesTheColoursOfItsEdges) {
  // A tall screen, 20 pixels a unit: the far layer, 400 pixels square, spans the width and
  // leaves 300 rows bare above and below it.
  world.findWithTag("MainCamera")->getComponent<Camera>()->orthographicSize = 25;
  app_test::SoftwareCanvas tall(380, 1000);
  asBackdrop(true);
  // The mean colour of screen rows [y0, y1), channel by channel.
  auto rowsMean = [&](int y0, int y1) {
    std::array<long, 3> sum{};
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 380; ++x)
        for (int k = 0; k < 3; ++k) sum[k] += (tall.rgb(x, y) >> (16 - 8 * k)) & 0xFF;
    for (long& s : sum) s /= 380L * (y1 - y0);
    return sum;
  };
  auto near = [](std::array<long, 3> a, std::array<long, 3> b) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(a[k] - b[k]) > 6) return false;
    return true;
  };
  for (float degrees : {0.0f, 90.0f, 180.0f}) {
    SCOPED_TRACE(degrees);
    scenery->transform.localRotation = quatFromEuler(Vec3(0, 0, degrees));
    tall.draw();
    const std::array<long, 3> top = rowsMean(300, 304), bottom = rowsMean(696, 700);
    EXPECT_FALSE(near(top, bottom)) << "the picture's top and bottom differ in colour";
    for (int y : {0, 150, 296}) EXPECT_TRUE(near(rowsMean(y, y + 4), top)) << "row " << y;
    for (int y : {700, 850, 996}) EXPECT_TRUE(near(rowsMean(y, y + 4), bottom)) << "row " << y;
  }
}

TEST(BackdropPixels, RunsReadBackAreCheckedBeforeUse) {
  std::vector<uint32_t> picture(9 * 4);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = 0xFF000000u | static_cast<uint32_t>(i / 3);
  const app::PixelRuns made = app::PixelRuns::encode(picture.data(), 9, 9, 4, 4);
  app::PixelRuns back;
  ASSERT_TRUE(app::PixelRuns::fromRows(9, 4, made.rowStart, made.runs, back, 4));
  EXPECT_EQ(back.marks, made.marks);
  std::vector<uint32_t> decoded(picture.size());
  back.decode(decoded.data(), 9);
  EXPECT_EQ(decoded, picture);
  // Runs that would make the compose read or write outside a row or the runs.
  struct Bad {
    const char* what;
    std::function<void(std::vector<uint32_t>&, std::vector<uint32_t>&)> damage;
  };
  const Bad bad[] = {
      {"a row one pixel short", [](auto&, auto& runs) { --runs[0]; }},
      {"a row one pixel long", [](auto&, auto& runs) { ++runs[0]; }},
      {"an empty run", [](auto&, auto& runs) { runs[2] += runs[0], runs[0] = 0; }},
      {"a run past the width", [](auto&, auto& runs) { runs[0] = 0xFFFFFFFFu; }},
      {"a row starting past the runs", [](auto& rows, auto&) { rows[2] = 1000; }},
      {"rows out of order", [](auto& rows, auto&) { std::swap(rows[1], rows[2]); }},
      {"a row starting inside a pair", [](auto& rows, auto&) { ++rows[1]; }},
      {"a row missing", [](auto& rows, auto&) { rows.pop_back(); }},
      {"runs left over", [](auto&, auto& runs) { runs.insert(runs.end(), {1, 0}); }},
  };
  for (const Bad& b : bad) {
    std::vector<uint32_t> rows = made.rowStart, runs = made.runs;
    b.damage(rows, runs);
    EXPECT_FALSE(app::PixelRuns::fromRows(9, 4, rows, runs, back, 4)) << b.what;
  }
}

// Rasters kept on disk by one renderer are read back by the next, and draw the same frame.
namespace {

class RasterCacheTest : public BackdropTest {
protected:
  void SetUp() override {
    BackdropTest::SetUp();
    static int made = 0;
    folder = fs::temp_directory_path() / ("qt-raster-cache-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    asBackdrop(true);
    reference.draw();  // no cache
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
    BackdropTest::TearDown();
  }
  // A new renderer on the cache draws the frame: whether it equals the reference, and how many
  // pictures it rasterised and read.
  struct Drawn {
    bool same;
    int rasterised, cached;
  };
  Drawn drawWithCache(const fs::path& cache) {
    app_test::SoftwareCanvas canvas(1280, 720);
    canvas.renderer->setRasterCache(cache);
    canvas.draw();
    return {canvas.pixels() == reference.pixels(), canvas.renderer->stats().rasterised, canvas.renderer->stats().cached};
  }
  std::vector<fs::path> files() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path folder;
};

TEST_F(RasterCacheTest, ASecondRunReadsTheRastersAndDrawsTheSameFrame) {
  const Drawn first = drawWithCache(folder);
  EXPECT_TRUE(first.same);
  EXPECT_EQ(first.rasterised, 2) << "the near layer and the star";
  EXPECT_EQ(first.cached, 0);
  ASSERT_EQ(files().size(), 2u);
  const Drawn second = drawWithCache(folder);
  EXPECT_TRUE(second.same);
  EXPECT_EQ(second.rasterised, 0);
  EXPECT_EQ(second.cached, 2);
}

// An SVG keeps its proportions when rasterised, so a picture drawn stretched comes out smaller
// than the size asked for: it is kept (or not) at the size it has, never read past its end.
TEST_F(RasterCacheTest, AStretchedPictureIsDrawnTheSameWithTheCacheOn) {
  world.find("Star")->transform.localScale = Vec3(1, 6, 1);
  app_test::SoftwareCanvas first(1280, 720), second(1280, 720);
  first.renderer->setRasterCache(folder);
  first.draw();
  second.renderer->setRasterCache(folder);
  second.draw();
  EXPECT_EQ(first.pixels(), second.pixels()) << "a second run draws what the first drew";
}

TEST_F(RasterCacheTest, ARasterOfOtherProportionsThanAskedIsKeptAtItsOwnSize) {
  // The star stretched: the rasteriser keeps the picture's proportions, so its raster is
  // smaller than the size asked on one side.
  world.find("Star")->transform.localScale = Vec3(3.1f, 1.2f, 1);
  world.step();
  reference.renderer = std::make_unique<app::Renderer>(reference.sdl, true);  // its first frame
  reference.draw();
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const Drawn drawn = drawWithCache(folder);
    EXPECT_TRUE(drawn.same);
    EXPECT_EQ(drawn.cached, run == 0 ? 0 : 2);
  }
}

TEST_F(RasterCacheTest, ADamagedFileIsReportedRasterisedAgainAndWrittenOver) {
  drawWithCache(folder);
  const std::vector<fs::path> kept = files();
  ASSERT_EQ(kept.size(), 2u);
  const std::string good = *engine::Files::readBytes(kept[0], nullptr, 64u << 20), other = *engine::Files::readBytes(kept[1], nullptr, 64u << 20);
  struct Damage {
    const char* what;
    std::string bytes;
    const char* said;
  };
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x10;
  const Damage damages[] = {
      {"cut off", good.substr(0, good.size() - 6), "cut off"},
      {"cut off at a word", good.substr(0, good.size() - 8), "length"},
      {"a flipped bit", flipped, "checksum"},
      {"another file", std::string(64, 'x'), "not a cached raster"},
      {"another picture's raster", other, "another picture"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    ASSERT_TRUE(engine::Files::writeAtomic(kept[0], d.bytes));
    engine::LogCapture log;
    const Drawn drawn = drawWithCache(folder);
    EXPECT_TRUE(drawn.same);
    EXPECT_EQ(drawn.rasterised, 1);
    EXPECT_TRUE(log.contains(kept[0].string())) << log.text();
    EXPECT_TRUE(log.contains(d.said)) << log.text();
    EXPECT_EQ(*engine::Files::readBytes(kept[0], nullptr, 64u << 20), good) << "written over";
  }
}

TEST(RasterCacheFolder, AFolderOverItsCapLosesItsOldestRasters) {
  const fs::path folder = fs::temp_directory_path() / ("qt-raster-trim-test-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // Five rasters of 100 bytes written a second apart, and a file of another kind.
  const auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 5; ++i) {
    const fs::path f = folder / ("r" + std::to_string(i) + ".runs");
    ASSERT_TRUE(engine::Files::writeAtomic(f, std::string(100, 'x')));
    fs::last_write_time(f, now - std::chrono::seconds(10 - i));
  }
  ASSERT_TRUE(engine::Files::writeAtomic(folder / "note.txt", std::string(1000, 'x')));
  const app::RasterCache cache(folder);
  EXPECT_EQ(cache.trim(500), 0) << "within the cap";
  EXPECT_EQ(cache.trim(400), 2) << "down to three quarters of the cap";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fs::exists(folder / ("r" + std::to_string(i) + ".runs")), i >= 2) << i;
  EXPECT_TRUE(fs::exists(folder / "note.txt"));
  fs::remove_all(folder);
}

TEST_F(RasterCacheTest, AFolderThatCannotBeWrittenIsSaidOnceAndTheFrameIsDrawn) {
  ASSERT_TRUE(engine::Files::writeAtomic(folder.string() + ".file", "not a folder"));
  engine::LogCapture log;
  const Drawn drawn = drawWithCache(folder.string() + ".file");
  EXPECT_TRUE(drawn.same);
  EXPECT_EQ(drawn.rasterised, 2);
  const std::string said = "cannot be written";
  const size_t at = log.text().find(said);
  ASSERT_NE(at, std::string::npos) << log.text();
  EXPECT_EQ(log.text().find(said, at + 1), std::string::npos) << log.text();
  fs::remove(folder.string() + ".file");
}

}  // namespace
