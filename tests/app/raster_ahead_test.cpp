// The SVG pictures that a frame needs at new sizes are rasterised side by side before it is
// drawn: the frame comes out as it does when each raster is made on its own.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "../support/fresh_game.h"
#include "software_canvas.h"
#include "app/draw_list.h"
#include "app/renderer.h"
#include "engine/anim/renderers.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/input/input_backend.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

using Canvas = app_test::SoftwareCanvas;

class RasterAheadTest : public qt_test::FreshEngineTest {};

TEST_F(RasterAheadTest, SeveralNewRastersInOneFrameDrawAsTheyDoOneAtATime) {
  registerEngineTypes();
  qt_test::useContent(fs::path(QT_TEST_DATA_DIR) / "frontend");
  World world;
  world.system<InputSystem>().install<ManualInputBackend>();
  Object& cam = world.createObject("Camera");
  cam.tag = "MainCamera";
  cam.transform.localPosition = Vec3(0, 0, -10);
  cam.addComponent<Camera>()->orthographicSize = 4.5f;  // 16 units across 640 x 360
  // Two pictures, one of them at two sizes: three rasters.
  struct Sprite {
    const char* picture;
    Vec3 at;
    float scale;
  };
  std::vector<Object*> sprites;
  for (const Sprite& s : {Sprite{"box", {-5, 0, 0}, 2}, Sprite{"star", {0, 1, 0}, 5}, Sprite{"box", {5, -1, 0}, 7}}) {
    Object& o = world.createObject(s.picture);
    o.transform.localPosition = s.at;
    o.transform.localScale = Vec3(s.scale);
    o.addComponent<SpriteRenderer>()->sprite = s.picture;
    sprites.push_back(&o);
  }
  world.step();

  Canvas together(640, 360);
  together.draw();

  // The same frame with the rasters made in earlier frames, one sprite shown more each frame.
  Canvas apart(640, 360);
  for (Object* o : sprites) o->setActive(false);
  for (Object* o : sprites) {
    o->setActive(true);
    world.step();
    apart.draw();
  }
  EXPECT_EQ(together.pixels(), apart.pixels());
  const std::vector<uint32_t> px = together.pixels();
  EXPECT_GT(std::count_if(px.begin(), px.end(), [&](uint32_t c) { return c != px[0]; }), 640 * 360 / 20)
      << "the sprites are drawn";
}

}  // namespace
