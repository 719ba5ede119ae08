#pragma once
// A screen drawn offscreen by the software renderer, for the frame benchmarks: a surface of the
// given size, the front end's renderer on it, and a draw as the window draws (draw list,
// drawing and present).
#include <SDL.h>

#include <memory>

#include "app/draw_list.h"
#include "app/renderer.h"

class OffscreenScreen {
public:
  OffscreenScreen(int width, int height) : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    renderer_ = std::make_unique<app::Renderer>(sdl_, true);
  }
  ~OffscreenScreen() {
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
  }
  OffscreenScreen(const OffscreenScreen&) = delete;
  OffscreenScreen& operator=(const OffscreenScreen&) = delete;

  /// Draws the current world's frame.
  void draw() {
    renderer_->draw(app::buildDrawList(*renderer_, width_, height_));
    SDL_RenderPresent(sdl_);
  }

private:
  int width_, height_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<app::Renderer> renderer_;
};
