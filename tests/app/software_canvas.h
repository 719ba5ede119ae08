#pragma once
// The software renderer drawing into a picture in memory, as screenshots are taken: the frame
// as the window draws it (draw list, drawing and present), for the tests and the benchmarks.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/draw_list.h"
#include "app/renderer.h"

namespace app_test {

class SoftwareCanvas {
public:
  /// `format`: the picture's pixel format, ARGB8888 as offscreen, or RGB888 as a window's on
  /// an X server of depth 24.
  SoftwareCanvas(int w, int h, uint32_t format = SDL_PIXELFORMAT_ARGB8888) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    sdl = SDL_CreateSoftwareRenderer(surface);
    renderer = std::make_unique<app::Renderer>(sdl, true, format);
    renderer->setScreenPixels([s = surface] { return s; });
  }
  ~SoftwareCanvas() {
    renderer.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
  }
  void draw() {
    renderer->draw(app::buildDrawList(*renderer, surface->w, surface->h));
    SDL_RenderPresent(sdl);
  }
  uint32_t rgb(int x, int y) const {
    return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFF;
  }
  std::vector<uint32_t> pixels() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
      out.insert(out.end(), row, row + surface->w);
    }
    return out;
  }
  SDL_Surface* surface = nullptr;
  SDL_Renderer* sdl = nullptr;
  std::unique_ptr<app::Renderer> renderer;
};

}  // namespace app_test
