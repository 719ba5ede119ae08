// The front end: what a frame draws (camera framing, texture windows, quarter turns, sorting,
// lights, the UI), how the software renderer draws it, texts with font fallback, the SDL input
// and audio backends, and the program's window, screenshot and install.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "../support/file_text.h"
#include "../support/fresh_game.h"
#include "program_run.h"
#include "software_canvas.h"
#include "app/backends/sdl.h"
#include "app/draw_list.h"
#include "app/front_end.h"
#include "app/renderer.h"
#include "app/text.h"
#include "engine/anim/particle_effect.h"
#include "engine/anim/renderers.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/input/input_backend.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

using namespace engine;
using app::calibrationFor;
using app::controllerAcceleration;
using app::SdlAudioBackend;
using app::SdlInputBackend;
namespace fs = std::filesystem;

namespace {

// Fixture content that the tests here share: the in-process ones load it through useContent, and
// the program runs get the same folder through --content.
const fs::path kContent = fs::path(QT_TEST_DATA_DIR) / "frontend";

// Pictures by name with fixed sizes, for building draw lists without SDL.
class FakePictures final : public app::PictureCatalog {
public:
  // A picture's number is its place in this map's sorted order: brick 0, hero 1, sheet 2. Adding a
  // name can shift the numbers after it, so the map must not change between a find and the size
  // that uses its result.
  std::map<std::string, Vec2, std::less<>> sizes{{"brick", {16, 16}}, {"sheet", {64, 32}}, {"hero", {200, 100}}};
  // Walks the map to turn a name into its position. A name not in the map gives -1, and so does
  // the empty texture name that some tests use for a quad without a picture.
  int find(std::string_view name) override {
    int i = 0;
    for (const auto& [n, s] : sizes) {
      if (n == name) return i;
      ++i;
    }
    return -1;
  }
  // Expects a number that find returned. There is no range check, so -1 or a number past the last
  // picture would move the iterator outside the map.
  Vec2 size(int picture) const override {
    auto it = sizes.begin();
    std::advance(it, picture);
    return it->second;
  }
};

// A world of its own for each test, with the fixture content and hand-set input. The helpers build
// the scene; the tests then pass it to buildDrawList with FakePictures, or draw it through a
// SoftwareCanvas when the pixels matter.
class FrontendTest : public qt_test::FreshEngineTest {
protected:
  void SetUp() override {
    FreshEngineTest::SetUp();
    registerEngineTypes();
    qt_test::useContent(kContent);
    // Installed through the world's input system, which hands back a reference; the fixture keeps
    // its address so that a test can write the next input frame directly.
    input = &world.system<InputSystem>().install<ManualInputBackend>();
  }

  // The level camera as CameraFit frames it: 16 units across the screen.
  Camera& camera(int width, int height) {
    Object& o = world.createObject("Camera");
    o.tag = "MainCamera";
    o.transform.localPosition = Vec3(0, 0, -10);
    Camera* c = o.addComponent<Camera>();
    // orthographicSize is half the height shown, so it has to follow the shape of the screen. For
    // 1280x720 it is 720 / 1280 * 8 = 4.5: 9 units high, 16 wide, 80 pixels a unit, the scale that
    // most expected positions below are worked out from. The cast comes before the division, which
    // would otherwise be done in integers and give 0.
    c->orthographicSize = static_cast<float>(height) / width * 8.0f;
    return *c;
  }
  // The position is local, so a quad given a parent turns, mirrors and scales with it; the tests
  // that turn the level root depend on that. An empty texture leaves the quad without a picture.
  MeshRenderer& quad(const char* name, const char* texture, Vec3 at, Object* parent = nullptr) {
    Object& o = world.createObject(name, parent);
    o.transform.localPosition = at;
    MeshRenderer* m = o.addComponent<MeshRenderer>();
    m->material().texture = texture;
    return *m;
  }
  // The size is part of the input frame, so it is written there first and the world is stepped
  // once afterwards, before a test builds its draw list.
  void screen(int w, int h) {
    input->frame.screenWidth = w;
    input->frame.screenHeight = h;
    world.step();
  }

  World world;
  // Not owned here. It is null until SetUp and points at the backend installed in this fixture's
  // world.
  ManualInputBackend* input = nullptr;
  FakePictures pictures;
};

// Looks at all four corners, because turning or mirroring a quad changes which of them is
// leftmost. For a quad turned by an odd angle this is the edge of its bounding box.
float minX(const app::DrawQuad& q) { return std::min({q.corners[0].x, q.corners[1].x, q.corners[2].x, q.corners[3].x}); }
float maxX(const app::DrawQuad& q) { return std::max({q.corners[0].x, q.corners[1].x, q.corners[2].x, q.corners[3].x}); }
float minY(const app::DrawQuad& q) { return std::min({q.corners[0].y, q.corners[1].y, q.corners[2].y, q.corners[3].y}); }

}  // namespace

// ---- what a frame draws ----

TEST_F(FrontendTest, TheLevelCameraShowsSixteenUnitsAcrossAnyScreen) {
  Camera& cam = camera(1280, 720);
  // One unit wide and centred at -7.5, the quad reaches exactly to -8, the left edge of a view 16
  // units across; its partner reaches to +8. An error in the framing therefore shows at once as a
  // gap or an overhang at the screen's edges.
  quad("Left", "", Vec3(-7.5f, 0, 0));
  quad("Right", "", Vec3(7.5f, 0, 0));
  struct Case {
    int w, h;
  };
  for (Case c : {Case{1280, 720}, Case{1920, 1080}, Case{2400, 1080}, Case{1024, 768}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    // Has to be worked out again for each screen, since the camera was made for 1280x720. At
    // 2400x1080 it becomes 3.6, so 7.2 units fill 1080 pixels at 150 pixels a unit, and 2400 / 150
    // is again 16 units.
    cam.orthographicSize = static_cast<float>(c.h) / c.w * 8.0f;
    const app::DrawList list = app::buildDrawList(pictures, c.w, c.h);
    ASSERT_EQ(list.world.size(), 2u);
    EXPECT_NEAR(minX(list.world[0]), 0.0f, 0.01f);
    EXPECT_NEAR(maxX(list.world[1]), static_cast<float>(c.w), 0.01f);
    EXPECT_NEAR(maxX(list.world[0]) - minX(list.world[0]), c.w / 16.0f, 0.01f);  // one unit
  }
}

TEST_F(FrontendTest, TheMaterialsTextureOffsetAndScaleChooseThePartDrawnAndRepeatPastTheEdge) {
  camera(1280, 720);
  MeshRenderer& m = quad("Strip", "sheet", Vec3(0));
  struct Case {
    const char* what;
    Vec2 offset, scale;
    // Each piece is left, bottom, right, top, with v growing upwards, which is why the top row of
    // the sheet starts at 0.5. A window that passes 1 is cut there: offset 0.875 with scale 0.25
    // ends at 1.125, giving 0.875 to 1 and then 0 to 0.125.
    std::vector<Vec4> uv;  // the pieces drawn, left to right
  };
  const Case cases[] = {
      {"the whole picture", {0, 0}, {1, 1}, {{0, 0, 1, 1}}},
      {"the top-left cell of a 4 x 2 sheet", {0, 0.5f}, {0.25f, 0.5f}, {{0, 0.5f, 0.25f, 1}}},
      {"the third frame of a strip", {0.5f, 0}, {0.25f, 1}, {{0.5f, 0, 0.75f, 1}}},
      {"an offset of a whole turn shows the first frame", {1, 0}, {0.25f, 1}, {{0, 0, 0.25f, 1}}},
      {"a window over the edge is cut in two", {0.875f, 0}, {0.25f, 1}, {{0.875f, 0, 1, 1}, {0, 0, 0.125f, 1}}},
      {"a negative offset wraps round", {-0.25f, 0}, {0.25f, 1}, {{0.75f, 0, 1, 1}}},
      {"a scale of two repeats the picture", {0, 0}, {2, 1}, {{0, 0, 1, 1}, {0, 0, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.material().mainTextureOffset = c.offset;
    m.material().mainTextureScale = c.scale;
    const app::DrawList list = app::buildDrawList(pictures, 1280, 720);
    // Fatal on a mismatch, because the loop below indexes the drawn pieces by the expected ones.
    ASSERT_EQ(list.world.size(), c.uv.size());
    float x = 0;
    for (size_t i = 0; i < c.uv.size(); ++i) {
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(list.world[i].uv[k], c.uv[i][k], 1e-5f);
      if (i > 0) {
        EXPECT_NEAR(minX(list.world[i]), x, 0.01f);  // the pieces meet
      }
      // Carries this piece's right edge to the next round, where the following piece has to begin.
      // A gap or an overlap at the cut would show as a seam in a repeated texture.
      x = maxX(list.world[i]);
    }
    // Together they cover the one-unit quad (80 pixels) at the centre.
    EXPECT_NEAR(minX(list.world.front()), 600.0f, 0.01f);
    // The quad is centred on x = 640 and is 80 pixels wide however many pieces it was cut into, so
    // its edges stay at 600 and 680. The texture's scale changes what is shown, not how large it
    // is drawn.
    EXPECT_NEAR(maxX(list.world.back()), 680.0f, 0.01f);
  }
}

TEST_F(FrontendTest, QuarterTurnsOfTheLevelRootKeepQuadsUprightRectangles) {
  camera(1280, 720);
  Object& map = world.createObject("Map");
  quad("Brick", "brick", Vec3(2, 1, 0), &map);
  struct Case {
    float degrees;
    bool upright;
    Vec2 right;  // where the picture's +u runs on the screen (y down)
  };
  // At 90 degrees the picture's right side turns to world up; as screen y grows downwards, that is
  // (0, -1). The -90 case must match 270, so negative angles are covered too, and 30 degrees is
  // the one that may not be treated as upright.
  for (Case c : {Case{0, true, {1, 0}}, Case{90, true, {0, -1}}, Case{180, true, {-1, 0}}, Case{270, true, {0, 1}},
                 Case{-90, true, {0, 1}}, Case{30, false, {}}}) {
    SCOPED_TRACE(c.degrees);
    map.transform.localRotation = quatFromEuler(Vec3(0, 0, c.degrees));
    const app::DrawList list = app::buildDrawList(pictures, 1280, 720);
    ASSERT_EQ(list.world.size(), 1u);
    const app::QuadPlacement p = app::placeQuad(list.world[0]);
    EXPECT_EQ(p.axisAligned, c.upright);
    // A quad at an odd angle has no whole direction or pixel rectangle to compare, so only its
    // flag is checked.
    if (!c.upright) continue;
    // Compared without a tolerance, so the placement has to snap to whole directions. The float
    // sine and cosine of a quarter turn leave tiny remainders that would fail here if they were
    // passed through.
    EXPECT_EQ(p.right, c.right);
    EXPECT_EQ(p.w, 80);
    EXPECT_EQ(p.h, 80);
  }
  // A mirrored object draws its picture mirrored, still upright.
  map.transform.localRotation = Quat(1, 0, 0, 0);
  // A mirror reverses one direction only: right becomes (-1, 0) while down stays (0, 1). A half
  // turn would reverse both, so the two expectations below tell a mirror from a turn.
  map.transform.localScale = Vec3(-1, 1, 1);
  const app::QuadPlacement mirrored = app::placeQuad(app::buildDrawList(pictures, 1280, 720).world.at(0));
  EXPECT_TRUE(mirrored.axisAligned);
  EXPECT_EQ(mirrored.right, Vec2(-1, 0));
  EXPECT_EQ(mirrored.down, Vec2(0, 1));
}

TEST_F(FrontendTest, QuadsAreDrawnBySortingOrderThenFarthestFirst) {
  camera(1280, 720);
  auto sprite = [&](const char* name, float z, int order) {
    Object& o = world.createObject(name);
    o.transform.localPosition = Vec3(0, 0, z);
    auto* s = o.addComponent<SpriteRenderer>();
    s->sprite = "hero";
    s->sortingOrder = order;
    // The first letter of the name travels as the red part of the colour, as 'B' / 255, since a
    // drawn quad carries no name.
    s->color = Color(static_cast<float>(name[0]) / 255.0f, 1, 1, 1);  // tells them apart
  };
  sprite("A", 0, 1);
  sprite("B", 5, 0);
  sprite("C", -2, 0);
  sprite("D", 5, 0);  // as far as B: made later, drawn later
  MeshRenderer& mesh = quad("E", "hero", Vec3(0, 0, 6));  // farthest, but on top of everything
  mesh.sortingOrder = 2;
  mesh.material().color = Color('E' / 255.0f, 1, 1, 1);
  const app::DrawList list = app::buildDrawList(pictures, 1280, 720);
  std::string order;
  // Turns the red part back into its letter. It is rounded rather than cut off, because 66 / 255 *
  // 255 in floats may come out just below 66 and would then read as the letter before.
  for (const app::DrawQuad& q : list.world) order += static_cast<char>(std::lround(q.color.x * 255));
  // Order 0 comes first, and within it the farthest from the camera at z = -10: B and D at z = 5
  // in the order they were made, then C at -2. A follows with order 1, and E with order 2 although
  // it is the farthest of all.
  EXPECT_EQ(order, "BDCAE");
  // A sprite is its picture's size at 100 pixels a unit: 2 x 1 units, 160 x 80 pixels here.
  EXPECT_NEAR(maxX(list.world[0]) - minX(list.world[0]), 160.0f, 0.01f);
}

TEST_F(FrontendTest, ALevelWithLightsIsDarkAndGlowsAroundEachEnabledLight) {
  camera(1280, 720);
  // Checked before any Light exists: a level without one is drawn at full brightness.
  EXPECT_FALSE(app::buildDrawList(pictures, 1280, 720).lit);
  Object& player = world.createObject("Player");
  player.transform.localPosition = Vec3(-4, 1, 0);
  Light* carried = player.addComponent<Light>();
  carried->range = 1.5f;
  Object& fly = world.createObject("Firefly");
  // Switched off from the start, so it must not add a glow; the count of one below is the player's
  // light alone.
  fly.addComponent<Light>()->setEnabled(false);

  app::DrawList list = app::buildDrawList(pictures, 1280, 720);
  EXPECT_TRUE(list.lit);
  ASSERT_EQ(list.lights.size(), 1u);
  EXPECT_NEAR(list.lights[0].center.x, 640 - 4 * 80.0f, 0.01f);
  // One unit above the middle is 80 pixels less in y, as world y points up and screen y down.
  EXPECT_NEAR(list.lights[0].center.y, 360 - 80.0f, 0.01f);
  EXPECT_NEAR(list.lights[0].radius, 1.5f * 80, 0.01f);

  // The character's light goes out when the swarm is released: still dark, no glow.
  carried->setEnabled(false);
  list = app::buildDrawList(pictures, 1280, 720);
  // Both lights are off now and the level still counts as lit. The darkness depends on there being
  // Light components, not on one being enabled; deriving it from the list of glows would make the
  // level bright at this point.
  EXPECT_TRUE(list.lit);
  EXPECT_TRUE(list.lights.empty());
}

TEST_F(FrontendTest, TheUserInterfaceScalesFromItsReferenceResolutionWithGroupAlpha) {
  // Two thirds of the canvas's 1920x1080 reference in both directions, so the expected UI sizes
  // are the reference sizes times 2 / 3.
  screen(1280, 720);
  Object& canvas = world.createObject("Canvas");
  canvas.addComponent<Canvas>()->referenceResolution = Vec2(1920, 1080);
  Object& panel = world.createObject("Panel", &canvas);
  auto* rt = panel.addComponent<RectTransform>();
  rt->anchoredPosition = Vec2(300, -150);
  rt->sizeDelta = Vec2(600, 300);
  panel.addComponent<CanvasGroup>()->alpha = 0.5f;
  auto* image = panel.addComponent<Image>();
  image->sprite = "brick";
  image->color = Color(1, 0, 0, 0.8f);
  image->fillAmount = 0.25f;
  Object& label = world.createObject("Label", &panel);
  label.addComponent<RectTransform>()->sizeDelta = Vec2(400, 100);
  auto* text = label.addComponent<Text>();
  text->text = "Play";
  text->fontSize = 60;

  const app::DrawList list = app::buildDrawList(pictures, 1280, 720);
  // The panel's image comes first and its child's text after it, so a child is drawn over its
  // parent.
  ASSERT_EQ(list.ui.size(), 2u);
  const app::DrawQuad& q = list.ui[0].quad;
  // 600 x 300 reference units at two thirds: 400 x 200 pixels, centred 200 right of and 100
  // below the middle; a quarter of it filled from the left.
  EXPECT_NEAR(minX(q), 640 + 200 - 200, 0.01f);
  EXPECT_NEAR(maxX(q), 640 + 200 - 200 + 100, 0.01f);
  EXPECT_NEAR(minY(q), 360 + 100 - 100, 0.01f);
  // A quarter-filled image shows the left quarter of its picture: the quad is cut to 100 of its
  // 400 pixels and u ends at 0.25 with it. Leaving u at 1 would squeeze the whole picture into the
  // narrow strip.
  EXPECT_NEAR(q.uv.z, 0.25f, 1e-5f);
  EXPECT_NEAR(q.color.w, 0.8f * 0.5f, 1e-5f);
  // For a text entry this is an index into the list's texts, the first of which is read below.
  ASSERT_EQ(list.ui[1].text, 0);
  EXPECT_NEAR(list.texts[0].pixelSize, 40.0f, 0.01f);
  // The label sets no alpha of its own; the half comes from the CanvasGroup on its parent, so a
  // group's alpha reaches the texts beneath it as well as the image beside it.
  EXPECT_NEAR(list.texts[0].color.w, 0.5f, 1e-5f);
}

TEST_F(FrontendTest, TheFrameHashChangesExactlyWhenWhatIsDrawnChanges) {
  camera(1280, 720);
  MeshRenderer& m = quad("Brick", "brick", Vec3(0));
  const uint64_t first = app::buildDrawList(pictures, 1280, 720).hash();
  // Building the list twice from an unchanged world must give the same hash. Anything in it that
  // varied from build to build would make a still screen look changed in every frame.
  EXPECT_EQ(app::buildDrawList(pictures, 1280, 720).hash(), first);
  // At 80 pixels a unit this moves the quad by 0.8 of a pixel, so a shift smaller than one pixel
  // counts as a change too.
  m.transform().localPosition.x = 0.01f;
  EXPECT_NE(app::buildDrawList(pictures, 1280, 720).hash(), first);
  // Put back first, so that the next difference can come from the colour alone.
  m.transform().localPosition.x = 0;
  m.material().color.w = 0.5f;
  EXPECT_NE(app::buildDrawList(pictures, 1280, 720).hash(), first);
}

// ---- the software renderer ----

using Canvas2D = app_test::SoftwareCanvas;

TEST_F(FrontendTest, TurnedAndMirroredPicturesLandTheSameWhetherCopiedOrPrepared) {
  camera(1280, 720);
  Object& map = world.createObject("Map");
  MeshRenderer& m = quad("Marker", "corners", Vec3(0), &map);
  m.transform().localScale = Vec3(4);  // 320 pixels
  // corners.png: red top-left, green top-right, blue bottom-left, yellow bottom-right.
  const std::pair<Vec2, uint32_t> marks[] = {
      {{-0.4f, 0.4f}, 0xFF0000}, {{0.4f, 0.4f}, 0x00FF00}, {{-0.4f, -0.4f}, 0x0000FF}, {{0.4f, -0.4f}, 0xFFFF00}};
  // The level turns under a renderer that has the picture prepared upright already.
  Canvas2D turning(1280, 720);
  // Drawn twice before any turning: the first draw uses the picture as it is, the second finds it
  // again and prepares it, which is the state the loop below starts from.
  turning.draw();
  turning.draw();
  for (float degrees : {0.0f, 90.0f, 180.0f, 270.0f})
    for (float mirror : {1.0f, -1.0f}) {
      SCOPED_TRACE(std::to_string(degrees) + (mirror < 0 ? " mirrored" : ""));
      map.transform.localRotation = quatFromEuler(Vec3(0, 0, degrees));
      map.transform.localScale = Vec3(mirror, 1, 1);
      // A turned still picture is prepared at once; a picture new to the renderer is drawn by
      // SDL's turned copy first and prepared when it is drawn again. The whole frame is drawn
      // (an unchanged one draws nothing).
      turning.renderer->redrawAll();
      turning.draw();
      EXPECT_EQ(turning.renderer->stats().copies, 1);
      Canvas2D canvas(1280, 720);
      for (int frame = 0; frame < 2; ++frame) {
        canvas.draw();
        EXPECT_EQ(canvas.renderer->stats().triangles, 0);
        EXPECT_EQ(frame == 0 ? canvas.renderer->stats().scaled : canvas.renderer->stats().copies, 1);
        // Compares the whole frame, pixel by pixel, in both rounds. The direct turned copy and the
        // prepared picture must agree exactly, or a picture would visibly jump when the renderer
        // goes from one to the other.
        EXPECT_EQ(canvas.pixels(), turning.pixels());
        for (const auto& [local, colour] : marks) {
          // The matrix is the map's, so the marker's own scale of 4 is applied by hand. A mark at
          // 0.4 lands 1.6 units from the centre, 128 pixels, inside a picture that reaches 160
          // pixels each way.
          const Vec3 w = map.transform.localToWorldMatrix() * glm::vec4(local * 4.0f, 0, 1);
          const int x = static_cast<int>(640 + w.x * 80), y = static_cast<int>(360 - w.y * 80);
          EXPECT_EQ(canvas.rgb(x, y), colour) << "frame " << frame << " at " << x << "," << y;
        }
      }
    }
}

TEST_F(FrontendTest, ASpriteSheetCellIsDrawnByTheMaterialsOffset) {
  camera(1280, 720);
  MeshRenderer& m = quad("Hero", "sheet", Vec3(0));
  Canvas2D canvas(1280, 720);
  struct Case {
    Vec2 offset;
    uint32_t colour;  // of that cell of sheet.png
  };
  // The last offset lies outside the sheet: (1.5, 1) wraps to (0.5, 0), the third cell of the
  // bottom row. The pixel read is the middle of the screen, which is the middle of the quad and so
  // of the chosen cell, away from its neighbours' edges.
  for (Case c : {Case{{0, 0.5f}, 0xFF0000}, Case{{0.75f, 0.5f}, 0xFFFF00}, Case{{0.25f, 0}, 0x00FFFF}, Case{{1.5f, 1}, 0xFFFFFF}}) {
    m.material().mainTextureScale = Vec2(0.25f, 0.5f);
    m.material().mainTextureOffset = c.offset;
    canvas.draw();
    EXPECT_EQ(canvas.rgb(640, 360), c.colour) << c.offset.x << "," << c.offset.y;
  }
}

TEST_F(FrontendTest, AnSvgIsRasterisedAtTheSizeItIsDrawn) {
  camera(1280, 720);
  Object& box = world.createObject("Box");
  box.addComponent<SpriteRenderer>()->sprite = "box";  // a 48-pixel square in a 64-pixel picture
  Canvas2D canvas(1280, 720);
  for (float scale : {1.0f, 8.0f}) {
    SCOPED_TRACE(scale);
    box.transform.localScale = Vec3(scale);
    canvas.draw();
    // Across the middle row the square's edges stay sharp: drawn from a 64-pixel picture scaled
    // up eight times they would fade over several pixels each.
    const uint32_t background = canvas.rgb(5, 5);
    // Every pixel of the row is counted as the box's own blue, the background or a mixture of the
    // two. The mixtures are the width of the blur at the edges.
    int inside = 0, blended = 0;
    for (int x = 0; x < 1280; ++x) {
      const uint32_t c = canvas.rgb(x, 360);
      if (c == 0x3060FF)
        ++inside;
      else if (c != background)
        ++blended;
    }
    // A 48-pixel square at 100 pixels a unit on a screen of 80 pixels a unit covers 48 * 0.8 =
    // 38.4 pixels, and 307.2 at scale 8.
    EXPECT_NEAR(inside, 48 * 0.8f * scale, 2 + scale) << "pixels inside";
    // The row crosses two edges, so this leaves two blended pixels for each. The limit is the same
    // at both scales, which a picture enlarged from its small size could not keep.
    EXPECT_LE(blended, 4);
  }
}

TEST_F(FrontendTest, APictureChangingSizeIsDrawnFromARasterNearItAndRasterisedOnceItHoldsStill) {
  camera(1280, 720);
  Object& box = world.createObject("Box");
  box.addComponent<SpriteRenderer>()->sprite = "box";
  Canvas2D canvas(1280, 720);
  box.transform.localScale = Vec3(4);
  canvas.draw();
  // The picture's first appearance has no raster to fall back on, so it is made straight away, at
  // four times the base size. The frames that follow reuse it.
  EXPECT_EQ(canvas.renderer->stats().rasterised, 1);
  // Shrinking, and squashed: a frame each, none rasterised again (a sprite sheet takes longer
  // to rasterise than a frame lasts).
  for (Vec3 scale : {Vec3(3.6f), Vec3(3.0f), Vec3(2.2f), Vec3(1.5f), Vec3(1.0f), Vec3(1.2f, 0.9f, 1), Vec3(0.9f, 1.2f, 1)}) {
    SCOPED_TRACE(scale.x);
    box.transform.localScale = scale;
    canvas.draw();
    EXPECT_EQ(canvas.renderer->stats().rasterised, 0);
  }
  // Held still: the picture itself at that size, once.
  box.transform.localScale = Vec3(1.0f);
  // Summed over the frames, since it does not matter which of them does the work. A sum of 1 says
  // that the sharp picture is made, and that it is not made again while nothing changes.
  int rasterised = 0;
  for (int frame = 0; frame < 3; ++frame) {
    canvas.draw();
    rasterised += canvas.renderer->stats().rasterised;
  }
  EXPECT_EQ(rasterised, 1);
}

TEST_F(FrontendTest, ALitLevelIsDarkenedWithALightGlowAddedAtEachLight) {
  Camera& cam = camera(1280, 720);
  cam.backgroundColor = Color(160 / 255.0f, 160 / 255.0f, 160 / 255.0f, 1);
  Object& player = world.createObject("Player");
  player.transform.localPosition = Vec3(-4, 0, 0);
  player.addComponent<Light>()->range = 1.5f;
  Canvas2D canvas(1280, 720);
  canvas.draw();
  // The light stands four units left of the middle, at x = 320, and its range is 1.5 * 80 = 120
  // pixels, so the other point is far outside it. The player has no picture, so both points show
  // only the background and the light.
  const uint32_t far = canvas.rgb(1200, 100), atLight = canvas.rgb(320, 360);
  EXPECT_NEAR(static_cast<int>(far & 0xFF), 64, 2);  // 160 under 60 % black
  // Brighter than the background was before darkening. Merely sparing the lit spot from the dark
  // would give 160 at most, so the glow has to be added on top.
  EXPECT_GT(static_cast<int>(atLight & 0xFF), 160);
}

// ---- text ----

namespace {

// Uses the fonts of the machine it runs on, so the tests compare faces, runs and sizes with one
// another instead of expecting fixed measurements.
class TextTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Both faces are needed, because the tests below read the primary one and the simplified
    // Chinese one without checking again. Skipping in SetUp keeps the test's body from running.
    if (!text.catalog().primary() || !text.catalog().cjk(app::CjkForm::SimplifiedChinese))
      GTEST_SKIP() << "the fonts of scripts/install-deps are not installed";
  }
  app::TextRenderer text{nullptr};
};

}  // namespace

TEST(FrontendTextForm, TheCjkFormFollowsKanaHangulOrTheLanguage) {
  using app::CjkForm;
  struct Case {
    const char* text;
    CjkForm language, form;
  };
  const Case cases[] = {
      {"\u65e5\u672c\u8a9e", CjkForm::SimplifiedChinese, CjkForm::SimplifiedChinese},  // kanji alone: the language's
      {"\u65e5\u672c\u8a9e", CjkForm::Japanese, CjkForm::Japanese},
      {"\u3072\u3089\u304c\u306a\u6f22\u5b57", CjkForm::TraditionalChinese, CjkForm::Japanese},  // kana: Japanese
      {"\ud55c\uad6d\uc5b4", CjkForm::SimplifiedChinese, CjkForm::Korean},
      {"\u7e41\u9ad4\u4e2d\u6587", CjkForm::TraditionalChinese, CjkForm::TraditionalChinese},
  };
  for (const Case& c : cases) EXPECT_EQ(app::cjkFormOf(app::decodeUtf8(c.text), c.language), c.form) << c.text;
  EXPECT_EQ(app::cjkFormOfLanguage("TChinese"), CjkForm::TraditionalChinese);
  // A name that stands for no CJK language still needs a form for Han characters, and simplified
  // Chinese is the default.
  EXPECT_EQ(app::cjkFormOfLanguage("Franch"), CjkForm::SimplifiedChinese);
  // A byte that is not valid UTF-8 becomes U+FFFD and decoding goes on after it. The literal is in
  // two parts because a hex escape takes every hex digit that follows, and b is one.
  EXPECT_EQ(app::decodeUtf8("a\xff" "b"), U"a\uFFFDb");
}

TEST(FrontendTextForm, LinesBreakBetweenPiecesThatKeepKeyNamesAndPunctuationWhole) {
  // The pieces a line may break between, "|" between them.
  auto pieces = [](std::string_view utf8) {
    const std::u32string text = app::decodeUtf8(utf8);
    std::string out;
    for (size_t i = 0; i < text.size();) {
      // Each call has to end beyond i, or this loop would not finish. The pieces are taken back to
      // back, so nothing of the text is lost, and a space stays at the end of the piece before it.
      const size_t e = app::linePieceEnd(text, i, text.size());
      if (!out.empty()) out += "|";
      out += app::encodeUtf8(std::u32string_view(text.data() + i, e - i));
      i = e;
    }
    return out;
  };
  const struct {
    const char* text;
    const char* pieces;
  } cases[] = {
      {"按 [Q E] 倾斜。", "按 |[Q E] |倾|斜。"},  // a key name is never cut; 。 stays with 斜
      {"Press [Q E] to tilt", "Press |[Q E] |to |tilt"},
      {"「走」跳", "「走」|跳"},  // 「 stays with what follows, 」 with what precedes
      {"a [b", "a |[|b"},                                          // an unclosed bracket breaks as before
      {"ちょっとーっ、", "ちょっ|とーっ、"},                      // small kana and ー stay with what precedes
      {"빛나는 표시까지 걸어가세요", "빛나는 |표시까지 |걸어가세요"},  // Korean breaks at spaces only
      {"Sprung-Block 4-7", "Sprung-|Block |4-7"},                 // after a hyphen between letters
      {"lumineuse : maintiens « oui »", "lumineuse : |maintiens |« oui »"},  // set-off punctuation joins its word
      {"¿Seguro? (sí)", "¿Seguro? |(sí)"},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces(c.text), c.pieces) << c.text;
}

TEST_F(TextTest, AHanCharacterMissingFromTheKoreanFaceComesFromAnotherCjkFace) {
  // As on a machine whose Korean face lacks 简 and 体: the Korean form's face is one without Han.
  const app::FaceFile latin = *text.catalog().primary();
  // Taken as copies before the catalogue is changed, so that the expected face is the one found at
  // the start.
  const app::FaceFile chinese = *text.catalog().cjk(app::CjkForm::SimplifiedChinese);
  text.catalog().setCjk(app::CjkForm::Korean, latin);
  // And fontconfig offers that face again for them (as it may, matching the language).
  for (char32_t c : {U'\u7b80', U'\u4f53', U'\u4e2d', U'\u6587'}) text.catalog().setCovering(c, latin);
  text.setLanguageForm(app::CjkForm::Korean);
  std::vector<app::FaceFile> faces;
  // The runs come back in text order, and each names its face by an index into the list filled
  // here. The text ends in Han characters, so the last run is the one that had to leave the Korean
  // face.
  const std::vector<app::TextRenderer::Run> runs = text.runs(app::decodeUtf8("\ud55c\uad6d\uc5b4 \u7b80\u4f53\u4e2d\u6587"), "", 24, faces);
  ASSERT_FALSE(runs.empty());
  const app::TextRenderer::Run& last = runs.back();
  EXPECT_EQ(faces.at(static_cast<size_t>(last.face)), chinese) << "the simplified Chinese face, the next known CJK face";
}

TEST_F(TextTest, EachCharacterIsSetInTheFirstFaceThatHasIt) {
  std::vector<app::FaceFile> faces;
  // Polish and Cyrillic stay in the Latin face; the Han characters fall back to the CJK face.
  const std::u32string s = app::decodeUtf8("Za\u017c\u00f3\u0142\u0107 \u0416 \u65e5\u672c\u8a9e!");
  const auto runs = text.runs(s, "", 24, faces);
  // The Latin and Cyrillic letters and their spaces share one run, the three Han characters make
  // the second, and the exclamation mark returns to the first face for the third.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].face, 0);
  EXPECT_EQ(s.substr(runs[1].begin, runs[1].end - runs[1].begin), U"\u65e5\u672c\u8a9e");
  EXPECT_NE(runs[1].face, 0);
  EXPECT_EQ(runs[2].face, 0);
  // The third run uses index 0 again, so a face that is returned to is not listed twice.
  EXPECT_EQ(faces.size(), 2u);
}

TEST_F(TextTest, LaidOutTextsAreCachedAndWrapToTheirWidth) {
  const app::TextRenderer::Block* one = text.render("Continue", "", 32, 0, Text::Alignment::MiddleCenter);
  ASSERT_NE(one, nullptr);
  // The same address means that the cached block was handed out again rather than an equal one
  // laid out.
  EXPECT_EQ(text.render("Continue", "", 32, 0, Text::Alignment::MiddleCenter), one);
  EXPECT_EQ(text.cachedBlocks(), 1u);
  // The size is part of what identifies a block, so the same words at 48 are laid out and kept
  // separately.
  text.render("Continue", "", 48, 0, Text::Alignment::MiddleCenter);
  EXPECT_EQ(text.cachedBlocks(), 2u);

  // Words wrap at spaces; CJK text, which has none, between any two characters.
  for (const char* s : {"the quick brown fox jumps over the lazy dog", "\u6211\u4eec\u4e00\u8d77\u53bb\u770b\u770b\u90a3\u4e2a\u65b0\u7684\u4e16\u754c\u5427"}) {
    // A width of 0 means no wrapping. This gives the one-line size that the wrapped block is
    // measured against.
    const app::TextRenderer::Block* single = text.render(s, "", 24, 0, Text::Alignment::UpperLeft);
    const app::TextRenderer::Block* wrapped = text.render(s, "", 24, 150, Text::Alignment::UpperLeft);
    ASSERT_TRUE(single && wrapped) << s;
    EXPECT_GT(single->width, 150) << s;
    EXPECT_LE(wrapped->width, 150) << s;
    // Twice the height of one line proves that the text went on to a second line and was not cut
    // off at 150 pixels.
    EXPECT_GE(wrapped->height, 2 * single->height) << s;
  }
  // Unused blocks go after a while; a block in use stays.
  for (int i = 0; i < 700; ++i) {
    text.render("Continue", "", 32, 0, Text::Alignment::MiddleCenter);
    text.endFrame();
  }
  // Six blocks were cached before the loop: two of the word and two for each sentence. Only the
  // one asked for in every frame is left.
  EXPECT_EQ(text.cachedBlocks(), 1u);
}

// ---- input devices ----

namespace {

// The rest of the event is zero, so it is not a repeat and has no scancode; the backend can only
// tell the key by its symbol.
SDL_Event keyEvent(Uint32 type, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  return e;
}
// The last argument names the mouse. The default is an ordinary one; passing SDL_TOUCH_MOUSEID
// makes the event a copy that SDL derives from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}
// As in SDL, x and y run from 0 to 1 across the window with y downwards, not in pixels. The touch
// device is the same throughout, so fingers differ by their id alone.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

}  // namespace

TEST(FrontendInput, APressShorterThanAFrameIsHeldForOneFrame) {
  struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::function<bool(const InputFrame&)> held;
  };
  const std::vector<Case> cases = {
      {"a key", {keyEvent(SDL_KEYDOWN, SDLK_q), keyEvent(SDL_KEYUP, SDLK_q)}, [](const InputFrame& f) { return f.keys.test(static_cast<size_t>(Key::Q)); }},
      {"a mouse button", {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), mouseButton(SDL_MOUSEBUTTONUP, 10, 10)}, [](const InputFrame& f) { return f.mouseButtons[0]; }},
      {"a tap", {finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), finger(SDL_FINGERUP, 7, 0.5f, 0.5f)}, [](const InputFrame& f) { return !f.fingers.empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SdlInputBackend backend;
    InputFrame f;
    // Press and release both arrive before the frame is filled, so the control is already up by
    // then. Reading only its present state would miss the press.
    for (const SDL_Event& e : c.events) backend.handle(e);
    backend.fill(f);
    EXPECT_TRUE(c.held(f));
    // The same frame object is filled again, so the backend also has to clear what it set the time
    // before.
    backend.fill(f);
    EXPECT_FALSE(c.held(f));
  }
  // Key repeats are not presses; keys are read by the symbol on them.
  SdlInputBackend backend;
  InputFrame f;
  SDL_Event repeat = keyEvent(SDL_KEYDOWN, SDLK_SPACE);
  repeat.key.repeat = 1;
  backend.handle(repeat);
  backend.fill(f);
  EXPECT_FALSE(f.keys.any());
}

TEST(FrontendInput, AQuickDoublePressIsTwoPressesWithAReleasedFrameBetween) {
  const SDL_Event down = keyEvent(SDL_KEYDOWN, SDLK_DOWN), up = keyEvent(SDL_KEYUP, SDLK_DOWN);
  const SDL_Event click = mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), unclick = mouseButton(SDL_MOUSEBUTTONUP, 10, 10);
  struct Case {
    const char* what;
    std::vector<std::vector<SDL_Event>> beforeEachFrame;
    std::string held;  // per frame: 'x' held, '.' released
  };
  // Take the second case: the first frame sees the press. A release and a new press then arrive
  // together, so the second frame shows the release and the third the new press, held until the up
  // before the fifth. In the mouse case the second press first shows in the third frame and keeps
  // it although its release has arrived by then.
  const std::vector<Case> cases = {
      {"both presses within one frame", {{down, up, down, up}, {}, {}, {}}, "x.x."},
      {"the second press before a frame saw the first one's release", {{down}, {up, down}, {}, {}, {up}, {}}, "x.xx.."},
      {"held through the frame, then pressed again", {{down}, {}, {up, down, up}, {}}, "xx.x"},
      {"a long hold is one press", {{down}, {}, {}, {up}, {}}, "xxx.."},
      {"a stuck switch's run of presses is cut short", {{down, up, down, up, down, up, down, up, down, up}, {}, {}, {}, {}, {}, {}, {}}, "x.x.x..."},
      {"a mouse button", {{click, unclick, click}, {}, {unclick}, {}}, "x.x."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SdlInputBackend backend;
    InputFrame f;
    std::string seen;
    for (const auto& batch : c.beforeEachFrame) {
      for (const SDL_Event& e : batch) backend.handle(e);
      backend.fill(f);
      // Each case uses either the key or the mouse button, so one string can record both kinds.
      seen += f.keys.test(static_cast<size_t>(Key::Down)) || f.mouseButtons[0] ? 'x' : '.';
    }
    EXPECT_EQ(seen, c.held);
  }
}

TEST(FrontendInput, TheMouseIsThePointerAndTouchPointZeroInPixelsWithYUp) {
  SdlInputBackend backend;
  backend.setScreen(1280, 720, 640, 360);  // a HiDPI window: two pixels a window unit
  InputFrame f;
  backend.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
  backend.fill(f);
  // Window units are doubled to pixels, (100, 50) to (200, 100), and y is then counted from the
  // bottom: 720 - 100 = 620.
  EXPECT_EQ(f.mousePosition, Vec2(200, 620));
  ASSERT_EQ(f.fingers.size(), 1u);
  EXPECT_EQ(f.fingers[0].fingerId, 0);
  EXPECT_EQ(f.fingers[0].position, Vec2(200, 620));

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 300;
  move.motion.y = 60;
  backend.handle(move);
  // A real finger while the mouse holds touch point 0 is touch point 1.
  backend.handle(finger(SDL_FINGERDOWN, 42, 0.25f, 0.75f));
  // SDL's mouse copy of that touch is not a second pointer.
  backend.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID));
  backend.fill(f);
  // Three pointers were reported and two remain. Counting the mouse copy would give one touch two
  // points and move the real mouse's position to it.
  ASSERT_EQ(f.fingers.size(), 2u);
  EXPECT_EQ(f.fingers[0].position, Vec2(600, 600));
  EXPECT_EQ(f.fingers[1].fingerId, 1);
  // A finger's place is a fraction of the screen: 0.25 * 1280 = 320, and 720 - 0.75 * 720 = 180
  // from the bottom. SDL's id 42 becomes the small number 1, as 0 belongs to the mouse.
  EXPECT_EQ(f.fingers[1].position, Vec2(320, 180));

  backend.handle(mouseButton(SDL_MOUSEBUTTONUP, 300, 60));
  backend.handle(finger(SDL_FINGERUP, 42, 0.25f, 0.75f));
  backend.fill(f);
  EXPECT_TRUE(f.fingers.empty());
  EXPECT_FALSE(f.mouseButtons[0]);
}

TEST(FrontendInput, AControllersAccelerometerTurnsIntoTheDeviceAcceleration) {
  constexpr float g = 9.80665f;
  const Quat none(1, 0, 0, 0);
  struct Case {
    const char* what;
    Vec3 reading;
    Vec3 acceleration;
  };
  const Case cases[] = {
      {"held upright", {0, g, 0}, {0, -1, 0}},
      {"its right side down", {-g, 0, 0}, {1, 0, 0}},
      {"its left side down", {g, 0, 0}, {-1, 0, 0}},
      {"lying face up", {0, 0, g}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    // A sensor at rest reads the force that holds it up, g upwards, while the device acceleration
    // points where gravity pulls, in units of g. The result is therefore the reading divided by g
    // with its sign turned: (0, g, 0) gives (0, -1, 0).
    const Vec3 a = controllerAcceleration(c.reading, none);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], c.acceleration[i], 1e-5f) << c.what;
  }
  // Calibrated while lying flat: flat reads upright, and rolling it right reads as a right tilt.
  const Quat flat = calibrationFor(Vec3(0, 0, g));
  const Vec3 upright = controllerAcceleration(Vec3(0, 0, g), flat);
  EXPECT_NEAR(upright.y, -1, 1e-5f);
  // A roll of 0.5 radians to the right from lying flat. Without calibration this would be about
  // (0.479, 0, -0.878); the calibration turns the part along z into y and leaves the sideways part
  // as it is.
  const Vec3 rolled = controllerAcceleration(Vec3(-g * std::sin(0.5f), 0, g * std::cos(0.5f)), flat);
  EXPECT_NEAR(rolled.x, std::sin(0.5f), 1e-4f);
  EXPECT_NEAR(rolled.y, -std::cos(0.5f), 1e-4f);
}

TEST(FrontendInput, ControllerButtonsPressTheirKeysAndHoldRemote) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  // The test's own handle, through which it sets the virtual buttons and axes. The backend opens
  // the device for itself.
  SDL_Joystick* joystick = SDL_JoystickOpen(index);
  ASSERT_NE(joystick, nullptr);
  {
    // The scope ends the backend, and with it its hold on the controller, before the device is
    // closed and detached below.
    SdlInputBackend backend;
    // The mapping file does not exist, and the controller must be found all the same.
    backend.openControllers(fs::path(QT_TEST_DATA_DIR) / "frontend" / "no-such-gamecontrollerdb.txt");
    EXPECT_EQ(backend.controllerCount(), 1);
    EXPECT_FALSE(backend.hasMotionSensor());
    // The virtual state reaches the backend only as events: the updates turn it into them and the
    // loop passes them on. Without a call after each change, fill would still report the state
    // before it.
    auto pump = [&] {
      SDL_JoystickUpdate();
      SDL_GameControllerUpdate();
      SDL_Event e;
      while (SDL_PollEvent(&e)) backend.handle(e);
    };
    pump();
    InputFrame f;
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    pump();
    backend.fill(f);
    EXPECT_TRUE(f.keys.test(static_cast<size_t>(Key::Space)));
    EXPECT_TRUE(f.keys.test(static_cast<size_t>(Key::E)));
    EXPECT_TRUE(f.buttons[static_cast<int>(InputButton::Submit)]);
    EXPECT_TRUE(f.buttons[static_cast<int>(InputButton::Remote)]);
    EXPECT_FLOAT_EQ(f.axes[static_cast<int>(InputAxis::Horizontal)], -1.0f);
    // The stick drives two axes at once, and its full travel of -32767 becomes exactly -1.
    EXPECT_FLOAT_EQ(f.axes[static_cast<int>(InputAxis::Remote)], -1.0f);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 2000);  // inside the dead zone
    pump();
    backend.fill(f);
    EXPECT_FALSE(f.keys.any());
    EXPECT_FALSE(f.buttons[static_cast<int>(InputButton::Remote)]);
    // Exactly zero, not merely small: a stick that does not quite return to its centre must not go
    // on turning anything.
    EXPECT_EQ(f.axes[static_cast<int>(InputAxis::Remote)], 0.0f);
  }
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// ---- sound ----

namespace {

// Writes a WAV of a tone: 8 kHz, mono, 8-bit.
fs::path writeTone(const fs::path& dir, const std::string& name, double seconds) {
  // At one byte a sample and one channel, this is both the number of samples and the size of the
  // data in bytes.
  const uint32_t n = static_cast<uint32_t>(8000 * seconds);
  std::ofstream out(dir / (name + ".wav"), std::ios::binary);
  // Writes the bytes as they lie in memory. The WAV fields are little-endian, so this relies on a
  // machine that is little-endian too.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The size of all that follows this field: the header is 44 bytes, of which the first 8 are not
  // counted.
  u32(36 + n);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  out << "data";
  u32(n);
  // 8-bit WAV samples are unsigned with silence at 128, so the tone swings between 68 and 188 and
  // does not clip.
  for (uint32_t i = 0; i < n; ++i) out.put(static_cast<char>(static_cast<uint8_t>(128 + 60 * std::sin(i * 0.3))));
  return dir / (name + ".wav");
}

class AudioSdlTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test programs that run at the same time out of each other's folder.
    dir = fs::temp_directory_path() / ("qt-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    backend = SdlAudioBackend::open(why);
    // The driver's name is needed only while the device is opened. It is removed before the check
    // below, so that a failure does not leave it set for later tests in this process.
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(backend, nullptr) << why;
  }
  void TearDown() override {
    // The backend goes first, since its voices may still be playing clips made from the files in
    // the folder.
    backend.reset();
    fs::remove_all(dir);
  }
  AudioClipPtr clip(const std::string& name, double seconds) {
    std::string problem;
    AudioClipPtr c = AudioClip::fromFile(writeTone(dir, name, seconds), "Sounds/" + name, problem);
    EXPECT_TRUE(c) << problem;
    return c;
  }
  VoiceStart voice(const AudioClipPtr& c, bool loop = false, bool oneShot = false) {
    VoiceStart v;
    v.clip = c;
    v.loop = loop;
    v.oneShot = oneShot;
    return v;
  }
  fs::path dir;
  std::unique_ptr<SdlAudioBackend> backend;
};

}  // namespace

TEST_F(AudioSdlTest, OneShotsOverlapLoopsGoOnAndLongClipsAreStreamed) {
  // The one-shots last long enough that decoding the long clips on a busy machine cannot outlast
  // them before the voices are counted.
  const AudioClipPtr beep = clip("beep", 0.6), music = clip("music", 10.5), rain = clip("rain", 10.5);
  const VoiceId a = backend->play(voice(beep, false, true));
  const VoiceId b = backend->play(voice(beep, false, true));
  const VoiceId loop = backend->play(voice(beep, true));
  // The same clip twice gives two voices, each with its own id, so one can be stopped or changed
  // without the other.
  EXPECT_NE(a, b);
  EXPECT_EQ(backend->playingVoices(), 3);
  // Music gets the stream; ambience at the same time is decoded and played on a channel.
  const VoiceId m = backend->play(voice(music, true));
  const VoiceId r = backend->play(voice(rain, true));
  EXPECT_TRUE(backend->isStreamed(m));
  EXPECT_FALSE(backend->isStreamed(r));
  EXPECT_EQ(backend->playingVoices(), 5);

  // The one-shots play out (the dummy device plays in real time); the rest goes on.
  for (int i = 0; i < 1000 && backend->playingVoices() > 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Reached when the one-shots have ended, or after 1000 waits of 10 ms if they have not; the
  // count that follows tells the two apart. The looping voices would never bring the number below
  // three.
  backend->update();
  EXPECT_EQ(backend->playingVoices(), 3);  // the looping effect, the music and the ambience

  backend->pause(m);
  backend->setVolume(loop, 0.2f);
  EXPECT_EQ(backend->playingVoices(), 3);  // paused is still playing, held where it is
  backend->stop(m);
  backend->stop(loop);
  backend->stop(loop);  // a voice that has ended is ignored
  // Music and the looping effect are stopped, which leaves the ambience. The second stop of the
  // same voice must not take another one with it.
  EXPECT_EQ(backend->playingVoices(), 1);
  // The stream is free again for the next long clip.
  EXPECT_TRUE(backend->isStreamed(backend->play(voice(music))));
}

TEST(FrontendAudio, WithNoAudioDeviceTheBackendSaysWhy) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string why;
  EXPECT_EQ(SdlAudioBackend::open(why), nullptr);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(why.empty());
}

// ---- the program ----

namespace {

class ProgramTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qt-frontend-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The data folder lies inside the test's temporary one, so a run starts without a save and
  // leaves the player's own files alone.
  std::vector<std::string> common() const {
    return {"--content", kContent.string(), "--data-dir", (dir / "data").string()};
  }
  fs::path dir;
};

// Both operands are standard types, so this operator is found by ordinary lookup and only within
// this file. The callers write out the vector type because a braced list cannot be an operand of
// +.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST_F(ProgramTest, AScreenshotIsTakenWithoutAnyDisplay) {
  const fs::path png = dir / "level.png";
  const ProgramRun r = runProgram({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
                           common() + std::vector<std::string>{"--scene", "0", "--frames", "3", "--size", "640x360", "--screenshot", png.string(), "--report", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"screenshot\""), std::string::npos) << r.out;
  SDL_Surface* raw = IMG_Load(png.c_str());
  ASSERT_NE(raw, nullptr) << IMG_GetError();
  // A PNG may load in another pixel layout, so it is converted before the pixels are read as
  // 32-bit values.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  EXPECT_EQ(s->w, 640);
  EXPECT_EQ(s->h, 360);
  // The camera's background is #304878; bricks, the character, the star and the text cover much of it.
  std::map<uint32_t, int> colours;
  const auto* px = static_cast<const uint32_t*>(s->pixels);
  int drawn = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      // The pitch is a row's length in bytes and may include padding, so rows are found by it and
      // not by the width. The mask drops the alpha byte.
      const uint32_t c = px[y * s->pitch / 4 + x] & 0xFFFFFF;
      ++colours[c];
      drawn += c != 0x304878;
    }
  SDL_FreeSurface(s);
  EXPECT_GT(drawn, 640 * 360 / 4);
  EXPECT_GT(colours.size(), 20u);  // text edges, the star, the bricks: not one flat fill
}

TEST_F(ProgramTest, WithoutADisplayTheWindowedGameSaysSoAndFails) {
  const ProgramRun r = runProgram({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, common() + std::vector<std::string>{"--frames", "2"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, TheWindowedLoopRunsSilentWithoutASoundDevice) {
  const ProgramRun r = runProgram({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=no-such-driver"},
                           common() + std::vector<std::string>{"--scene", "2", "--frames", "8", "--size", "800x450", "--report", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"audio\": \"none\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"framesDrawn\": 1"), std::string::npos) << r.out;  // a still menu is drawn once
  EXPECT_NE(r.out.find("\"width\": 800"), std::string::npos) << r.out;
  const size_t said = r.err.find("no audio device");
  // Has to stop the test here: npos + 1 is 0, so the next search would start from the beginning
  // and pass without the message ever having been printed.
  ASSERT_NE(said, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("no audio device", said + 1), std::string::npos) << "said more than once: " << r.err;
}

TEST_F(ProgramTest, FrameTimesAreMeasuredInAWindowAndSaidToBeAbsentHeadless) {
  const ProgramRun window = runProgram({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"},
                                       common() + std::vector<std::string>{"--scene", "2", "--frames", "8", "--size", "640x360", "--report", "-"});
  ASSERT_EQ(window.status, 0) << window.err;
  const engine::Json shown = engine::Json::parse(window.out);
  // Checked fatally before the figures inside are read.
  ASSERT_TRUE(shown["drawPresentMs"].is_object()) << window.out;
  const engine::Json& ms = shown["drawPresentMs"];
  EXPECT_GT(ms["median"].get<double>(), 0.0);
  EXPECT_LE(ms["median"].get<double>(), ms["p99"].get<double>());
  EXPECT_LE(ms["p99"].get<double>(), ms["max"].get<double>());
  EXPECT_TRUE(shown["stepsMissed60Hz"].is_number_integer()) << window.out;

  const ProgramRun headless = runProgram({}, common() + std::vector<std::string>{"--headless", "--frames", "8", "--report", "-"});
  ASSERT_EQ(headless.status, 0) << headless.err;
  const engine::Json none = engine::Json::parse(headless.out);
  EXPECT_EQ(none["framesDrawn"], 0);
  // Null and not 0, since a zero would read as a measured time.
  EXPECT_TRUE(none["drawPresentMs"].is_null()) << headless.out;
  EXPECT_TRUE(none["stepsMissed60Hz"].is_null()) << headless.out;
  EXPECT_TRUE(none.contains("stepsMissed60Hz")) << "absent figures are said to be absent";
}

TEST(FrameTimesTest, QuantilesAreTakenByNearestRank) {
  const struct {
    std::vector<float> sorted;
    // The rank is q times the number of values, rounded up and at least 1. For {2, 9} at 0.5 that
    // is 1, so the value is 2; for three values at 0.99, 2.97 becomes 3; q = 0 is raised to the
    // first.
    double q;
    float expected;
  } cases[] = {
      {{5}, 0.5, 5},          {{5}, 0.99, 5},         {{2, 9}, 0.5, 2},  // two frames: the median is not the slower
      {{1, 2, 3}, 0.5, 2},    {{1, 2, 3}, 0.99, 3},   {{1, 2, 3, 4}, 0, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(app::nearestRank(c.sorted, c.q), c.expected) << c.sorted.size() << " values, q " << c.q;
  // Holds 1 to 100, so each value is its own rank and the result can be read directly. The product
  // 0.99 * 100 must not come out above 99, or rounding up would give the slowest frame instead.
  std::vector<float> hundred(100);
  for (int i = 0; i < 100; ++i) hundred[static_cast<size_t>(i)] = static_cast<float>(i + 1);
  EXPECT_EQ(app::nearestRank(hundred, 0.99), 99) << "the 99th of 100, not the slowest";
  EXPECT_EQ(app::nearestRank(hundred, 0.5), 50);
}

TEST_F(ProgramTest, BadWindowSizesAreRefused) {
  int w = 0, h = 0;
  EXPECT_TRUE(app::parseSize("1920x1080", w, h));
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  // Covers a missing part, trailing text and a negative number. 19x10 and 99999x100 are well
  // formed, so they show that there is a smallest and a largest size as well.
  for (const char* bad : {"1920", "1920x", "x1080", "19x10", "1920x1080px", "-5x10", "99999x100"}) EXPECT_FALSE(app::parseSize(bad, w, h)) << bad;
  const ProgramRun r = runProgram({}, common() + std::vector<std::string>{"--headless", "--size", "big"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("WxH"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, TheInstalledGameHasItsFilesAndFindsItsContent) {
  const fs::path build = fs::path(QT_BINARY).parent_path(), prefix = dir / "prefix";
  // The paths are quoted for the shell, as either may contain spaces. The output is thrown away,
  // so a failure shows the command itself, ready to be run by hand.
  const std::string install = "cmake --install '" + build.string() + "' --prefix '" + prefix.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  for (const char* f : {"bin/quarterturn", "share/quarterturn/build.json", "share/applications/io.github.quarterturn.Quarterturn.desktop",
                        "share/metainfo/io.github.quarterturn.Quarterturn.metainfo.xml",
                        "share/icons/hicolor/scalable/apps/io.github.quarterturn.Quarterturn.svg",
                        "share/icons/hicolor/256x256/apps/io.github.quarterturn.Quarterturn.png",
                        "share/icons/hicolor/48x48/apps/io.github.quarterturn.Quarterturn.png",
                        "share/man/man6/quarterturn.6"})
    EXPECT_TRUE(fs::exists(prefix / f)) << f;
  EXPECT_NE(qt_test::fileText(prefix / "share/man/man6/quarterturn.6").find("screenshot"), std::string::npos);  // made from --help
  // Run from anywhere, it finds the content installed beside it.
  const ProgramRun r = runProgram({}, {"--headless", "--frames", "2", "--report", "-", "--data-dir", (dir / "data").string()},
                           (prefix / "bin/quarterturn").string());
  EXPECT_EQ(r.status, 0) << r.err;
  // No --content was given, so reaching scene 0 shows that the installed program located its
  // content by itself.
  EXPECT_NE(r.out.find("\"activeScene\": 0"), std::string::npos) << r.out;
}
