// The picture loaders: the input is a PNG (when it starts like one) or an SVG. It is loaded by
// name as the game loads its art and drawn by the software renderer at two sizes.
#include <SDL.h>

#include "app/draw_list.h"
#include "app/renderer.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  std::filesystem::create_directories(fuzz::scratch() / "art");
  engine::Resources::setContentRoot(fuzz::scratch());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::bytes(data, size);
  const bool png = bytes.starts_with("\x89PNG");
  std::error_code ec;
  for (const char* old : {"art/picture.png", "art/picture.svg"}) std::filesystem::remove(fuzz::scratch() / old, ec);
  fuzz::writeFile(fuzz::scratch() / (png ? "art/picture.png" : "art/picture.svg"), bytes);

  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
  if (sdl) {
    app::Renderer renderer(sdl, true);
    const int picture = renderer.find("picture");
    if (picture >= 0) {
      app::DrawList list;
      list.width = list.height = 64;
      for (float side : {8.0f, 60.0f}) {
        app::DrawQuad q;
        q.picture = picture;
        q.corners = {engine::Vec2(2, 2), engine::Vec2(2 + side, 2), engine::Vec2(2 + side, 2 + side), engine::Vec2(2, 2 + side)};
        list.world.push_back(q);
      }
      renderer.draw(list);
    }
  }
  if (sdl) SDL_DestroyRenderer(sdl);
  SDL_FreeSurface(frame);
  return 0;
}
