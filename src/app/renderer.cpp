#include "app/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <pugixml.hpp>
#include <string_view>
#include <thread>

#include "engine/content/resources.h"
#include "engine/core/log.h"

namespace app {
using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

// Threads that rasterise and compose pictures at once: the cores, or this thread alone in the
// browser build, which has no threads.
size_t workerThreads() {
#ifdef __EMSCRIPTEN__
  return 1;
#else
  return std::max(1u, std::thread::hardware_concurrency());
#endif
}

// Prepared copies: at most this many bytes, and none left unused for this many frames. Full
// pictures made into textures for SDL's own copies, and SVG rasters, go after a while unused.
constexpr size_t kPreparedBytes = 16u << 20;
constexpr int64_t kPreparedKeepFrames = 120;
constexpr int64_t kTextureKeepFrames = 120;
constexpr int64_t kRasterKeepFrames = 600;
// SVG rasters are made at sizes rounded up to this step, so that a picture whose size drifts
// by a pixel is not rasterised again, and at most this large.
constexpr int kRasterStep = 16;
constexpr int kRasterMax = 4096;
constexpr size_t kRastersPerPicture = 4;
constexpr float kRasterGrowth = 1.25f;
// A shrinking picture is scaled down from a raster at most this many times its size.
constexpr int kScaledFrom = 3;
constexpr int kGlowSize = 128;
// A translucent plain rectangle of at least this many pixels (a veil over the screen) is laid
// over what is there as copies of an opaque tile with the alpha: SDL blends a copy without an
// alpha channel several times faster than it blends a filled rectangle.
constexpr int64_t kVeilArea = 64 * 64;
constexpr int kVeilTile = 256;
// The software renderer holds the backdrop in square tiles of this size, composes those the
// screen shows first and this many more a frame.
constexpr int kBackdropTile = 128;
constexpr int kTilesAhead = 16;
// A backdrop larger than this on either side is drawn layer by layer.
constexpr int kBackdropMax = 8192;
// Backdrop layers rasterised at once: each is about as large as the backdrop itself, and the
// rasters of a level's first frame are its peak memory.
constexpr size_t kBackdropLayersAtOnce = 1;

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool allOpaque(SDL_Surface* s) {
  SDL_LockSurface(s);
  bool opaque = true;
  for (int y = 0; y < s->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xFF) {
        opaque = false;
        break;
      }
  }
  SDL_UnlockSurface(s);
  return opaque;
}

SDL_Surface* toArgb(SDL_Surface* s) {
  if (!s) return nullptr;
  if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
  SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return c;
}

// Why the text is not a whole SVG document (empty when it is one): well-formed XML whose root is
// an svg element. The rasteriser's own parser reads damaged documents (a tag cut off by the end of
// the file) and leaks memory on some of them, so only whole documents reach it.
std::string svgDocumentProblem(const std::string& text) {
  pugi::xml_document doc;
  const pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
  if (!r) {
    const auto upTo = text.begin() + std::min<std::ptrdiff_t>(r.offset, static_cast<std::ptrdiff_t>(text.size()));
    return "line " + std::to_string(1 + std::count(text.begin(), upTo, '\n')) + ": " + r.description();
  }
  if (std::string_view(doc.document_element().name()) != "svg") return "its root element is not svg";
  return {};
}

// The width and height an SVG declares on its root element (plain numbers or px), else those
// of its viewBox; zero when it declares neither.
Vec2 svgSize(const std::string& text) {
  const size_t open = text.find("<svg");
  if (open == std::string::npos) return Vec2(0.0f);
  const size_t close = text.find('>', open);
  const std::string tag = text.substr(open, close == std::string::npos ? std::string::npos : close - open);
  auto attribute = [&](const char* name) -> std::string {
    const std::string key = std::string(" ") + name + "=";
    size_t at = tag.find(key);
    if (at == std::string::npos) {
      const std::string alt = std::string("\n") + name + "=";
      at = tag.find(alt);
      if (at == std::string::npos) return {};
    }
    at += key.size();
    if (at >= tag.size()) return {};
    const char quote = tag[at];
    if (quote != '"' && quote != '\'') return {};
    const size_t end = tag.find(quote, at + 1);
    return end == std::string::npos ? std::string() : tag.substr(at + 1, end - at - 1);
  };
  auto number = [](const std::string& s, bool& ok) {
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    ok = end != s.c_str() && (*end == 0 || std::string_view(end) == "px") && v > 0;
    return v;
  };
  bool okW = false, okH = false;
  const float w = number(attribute("width"), okW), h = number(attribute("height"), okH);
  if (okW && okH) return Vec2(w, h);
  const std::string box = attribute("viewBox");
  float v[4] = {0, 0, 0, 0};
  if (std::sscanf(box.c_str(), "%f%*[ ,]%f%*[ ,]%f%*[ ,]%f", &v[0], &v[1], &v[2], &v[3]) == 4 && v[2] > 0 && v[3] > 0) return Vec2(v[2], v[3]);
  return Vec2(0.0f);
}

// An SVG rasterised at w × h, or null.
SDL_Surface* rasterise(const std::string& svg, int w, int h) {
  SDL_RWops* ops = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  SDL_Surface* s = ops ? toArgb(IMG_LoadSizedSVG_RW(ops, w, h)) : nullptr;
  if (ops) SDL_RWclose(ops);
  return s;
}

// A picture larger than the largest raster the game makes is refused before it is decoded: a
// few bytes of header can claim a size that takes gigabytes.
constexpr int kPictureMax = kRasterMax;

std::string tooLargeToDraw(double w, double h) {
  auto whole = [](double v) { return std::to_string(static_cast<long long>(std::min(v, 1e15))); };  // inf too
  return "it claims " + whole(w) + " x " + whole(h) +
         " pixels, more than the " + std::to_string(kPictureMax) + " x " + std::to_string(kPictureMax) + " the game draws";
}

// The size a PNG's header gives, checked before anything is decoded; empty when it may be loaded.
std::string pngHeaderProblem(const std::string& bytes) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return "it does not start with a PNG header";
  auto be32 = [&](size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0) return "its header gives no size";
  if (w > kPictureMax || h > kPictureMax) return tooLargeToDraw(w, h);
  return {};
}

int rasterSize(float want) {
  const int steps = static_cast<int>(std::ceil(std::max(want, 1.0f) / kRasterStep));
  return std::min(kRasterMax, steps * kRasterStep);
}

// The quad's size on screen in its picture's own directions.
void drawnSize(const QuadPlacement& p, const DrawQuad& q, int& w, int& h) {
  if (p.axisAligned) {
    const bool upright = p.right.x != 0;
    w = upright ? p.w : p.h;
    h = upright ? p.h : p.w;
  } else {
    w = std::max(1, static_cast<int>(std::lround(glm::length(q.corners[1] - q.corners[0]))));
    h = std::max(1, static_cast<int>(std::lround(glm::length(q.corners[3] - q.corners[0]))));
  }
}

// The size to rasterise an SVG at, for a quad drawn `drawnW` by `drawnH` pixels that shows the
// part `uv` of it, before rounding up (rasterSize).
Vec2 svgWantedSize(const DrawQuad& q, int drawnW, int drawnH) {
  const float du = std::max(q.uv.z - q.uv.x, 1e-4f), dv = std::max(q.uv.w - q.uv.y, 1e-4f);
  return Vec2(std::ceil(drawnW / du), std::ceil(drawnH / dv));
}

}  // namespace

SDL_Texture* Renderer::linearTexture(SDL_Surface* s) {
  SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer_, s) : nullptr;
  if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

size_t Renderer::CopyKeyHash::operator()(const CopyKey& k) const {
  // FNV-1a in 64 bits on every target (size_t is 32 bits on wasm32), folded to size_t at the end.
  uint64_t h = 1469598103934665603ull;
  for (int v : {k.picture, k.variant, k.sx, k.sy, k.sw, k.sh, k.w, k.h, int(k.rx), int(k.ry), int(k.dx), int(k.dy), static_cast<int>(k.tint)})
    h = (h ^ static_cast<uint64_t>(static_cast<unsigned>(v))) * 1099511628211ull;
  return static_cast<size_t>(h ^ (h >> 32));
}

static_assert(Renderer::kDefaultScreenFormat == SDL_PIXELFORMAT_ARGB8888);

Renderer::Renderer(SDL_Renderer* renderer, bool software, uint32_t screenFormat)
    : renderer_(renderer), software_(software), screenFormat_(screenFormat), text_(renderer) {
  // The glow of a light: white, its alpha falling off with the square of the distance.
  Picture glow;
  glow.name = "(light glow)";
  glow.size = Vec2(kGlowSize);
  glow.surface = SDL_CreateRGBSurfaceWithFormat(0, kGlowSize, kGlowSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (glow.surface) {
    SDL_LockSurface(glow.surface);
    for (int y = 0; y < kGlowSize; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(glow.surface->pixels) + y * glow.surface->pitch);
      for (int x = 0; x < kGlowSize; ++x) {
        const float dx = (x + 0.5f) / kGlowSize * 2 - 1, dy = (y + 0.5f) / kGlowSize * 2 - 1;
        const float f = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
        row[x] = (static_cast<uint32_t>(std::lround(f * f * 255.0f)) << 24) | 0x00FFFFFF;
      }
    }
    SDL_UnlockSurface(glow.surface);
  }
  glow_ = add(std::move(glow));
}

Renderer::~Renderer() {
  freeBackdrop();
  freeScene();
  if (veil_.texture) SDL_DestroyTexture(veil_.texture);
  for (auto& [k, c] : copies_) SDL_DestroyTexture(c.texture);
  for (Picture& p : pictures_) {
    SDL_FreeSurface(p.surface);
    SDL_DestroyTexture(p.texture);
    for (Raster& r : p.rasters) {
      SDL_FreeSurface(r.surface);
      SDL_DestroyTexture(r.texture);
    }
  }
}

SDL_Surface* Renderer::rasteriseKept(const Picture& p, int w, int h, std::string& problem, bool& cached) const {
  cached = false;
  PixelRuns runs;
  if (cache_.load(p.svgText, w, h, runs, problem)) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, runs.w, runs.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s) {
      runs.decode(static_cast<uint32_t*>(s->pixels), s->pitch / 4);
      cached = true;
    }
    return s;
  }
  SDL_Surface* s = rasterise(p.svgText, w, h);
  if (s && cache_.enabled()) {
    std::string notKept;
    // The rasteriser keeps the picture's proportions: its raster may be a pixel off the size asked.
    cache_.store(p.svgText, w, h, PixelRuns::encode(static_cast<const uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h), notKept);
    if (problem.empty()) problem = notKept;
  }
  return s;
}

int Renderer::add(Picture p) {
  pictures_.push_back(std::move(p));
  return static_cast<int>(pictures_.size() - 1);
}

int Renderer::find(std::string_view name) {
  const std::string key(name);
  if (auto it = byName_.find(key); it != byName_.end()) return it->second;
  Picture p;
  p.name = key;
  int id = -1;
  if (loadPicture(p)) id = add(std::move(p));
  byName_.emplace(key, id);
  return id;
}

bool Renderer::loadPicture(Picture& p) {
  // Names are of content/art; one that climbs out of it is not a picture of the game.
  if (p.name.find("..") != std::string::npos || p.name.front() == '/') {
    engine::Log::once(engine::Log::Level::Warning, "picture \"" + p.name + "\": a name may not leave content/art");
    return false;
  }
  std::optional<std::filesystem::path> file;
  const bool hasExtension = p.name.ends_with(".png") || p.name.ends_with(".svg");
  for (const char* ext : {".png", ".svg"}) {
    if ((file = engine::Resources::contentFile("art/" + p.name + (hasExtension ? "" : ext)))) break;
    if (hasExtension) break;
  }
  if (!file) {
    engine::Log::once(engine::Log::Level::Warning, "content/art/" + p.name + ": no such picture (.png or .svg); it is not drawn");
    return false;
  }
  p.file = *file;
  p.svg = file->extension() == ".svg";
  if (p.svg) {
    std::string why;
    auto text = engine::Resources::readFile(*file, &why);
    if (!text) {
      engine::Log::once(engine::Log::Level::Warning, file->string() + ": cannot be read (" + why + "); it is not drawn");
      return false;
    }
    p.svgText = std::move(*text);
    if (const std::string problem = svgDocumentProblem(p.svgText); !problem.empty()) {
      engine::Log::once(engine::Log::Level::Warning, file->string() + ": not an SVG picture (" + problem + "); it is not drawn");
      return false;
    }
    // The size the file declares (width and height, else its view box); one without is refused
    // rather than rasterised whole to find out, which a damaged or hostile file makes costly.
    p.size = svgSize(p.svgText);
    if (p.size.x <= 0 || p.size.y <= 0) {
      engine::Log::once(engine::Log::Level::Warning, file->string() + ": not an SVG picture with a size; it is not drawn");
      return false;
    }
    if (p.size.x > kPictureMax || p.size.y > kPictureMax) {
      engine::Log::once(engine::Log::Level::Warning, file->string() + ": " + tooLargeToDraw(p.size.x, p.size.y) + "; it is not drawn");
      return false;
    }
    return true;
  }
  std::string why;
  const std::optional<std::string> bytes = engine::Resources::readFile(*file, &why);
  if (bytes) why = pngHeaderProblem(*bytes);
  if (!bytes || !why.empty()) {
    engine::Log::once(engine::Log::Level::Warning, file->string() + ": not a PNG picture (" + why + "); it is not drawn");
    return false;
  }
  p.surface = toArgb(IMG_Load_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1));
  if (!p.surface) {
    engine::Log::once(engine::Log::Level::Warning, file->string() + ": not a PNG picture (" + IMG_GetError() + "); it is not drawn");
    return false;
  }
  p.size = Vec2(p.surface->w, p.surface->h);
  p.opaque = allOpaque(p.surface);
  return true;
}

Vec2 Renderer::size(int picture) const {
  return picture >= 0 && picture < static_cast<int>(pictures_.size()) ? pictures_[picture].size : Vec2(0.0f);
}

bool Renderer::steadySize(Picture& p, int rw, int rh) {
  std::erase_if(p.asked, [&](const Asked& a) { return a.last < frame_ - 1; });
  for (Asked& a : p.asked)
    if (a.w == rw && a.h == rh) {
      a.last = frame_;
      return a.since < frame_;
    }
  p.asked.push_back({rw, rh, frame_, frame_});
  return false;
}

Renderer::Raster* Renderer::usableRaster(Picture& p, int rw, int rh) {
  Raster *larger = nullptr, *near = nullptr;
  for (Raster& r : p.rasters) {
    if (r.w == rw && r.h == rh) return &r;
    if (r.w > 2 * rw || r.h > 2 * rh) continue;
    if (r.w >= rw && r.h >= rh) {
      if (!larger || r.w * r.h < larger->w * larger->h) larger = &r;
    } else if (4 * r.w >= 3 * rw && 4 * r.h >= 3 * rh && (!near || r.w * r.h > near->w * near->h)) {
      near = &r;
    }
  }
  if (!larger) larger = near;
  // While the size keeps changing (a scale animation, a squash of the character) the picture is
  // drawn scaled from a raster near that size, larger when there is one: rasterising a sprite
  // sheet again takes longer than a frame. A size drawn two frames running gets a raster of its own.
  if (!larger || steadySize(p, rw, rh)) return nullptr;
  provisional_ = true;
  return larger;
}

SDL_Surface* Renderer::rasteriseNoting(const Picture& p, int w, int h) {
  std::string problem;
  bool cached = false;
  SDL_Surface* s = rasteriseKept(p, w, h, problem, cached);
  if (!problem.empty()) engine::Log::once(engine::Log::Level::Warning, problem);
  ++(cached ? stats_.cached : stats_.rasterised);
  return s;
}

Renderer::Raster* Renderer::raster(Picture& p, int w, int h) {
  int rw = rasterSize(static_cast<float>(w)), rh = rasterSize(static_cast<float>(h));
  if (Raster* r = usableRaster(p, rw, rh)) {
    r->lastUsed = frame_;
    if (!r->scaled || r->w != rw || r->h != rh || !steadySize(p, rw, rh)) return r;
    // A size scaled down from a larger raster while it kept changing, now drawn steadily: it
    // gets a raster of the picture itself.
    SDL_Surface* s = rasteriseNoting(p, rw, rh);
    if (!s) return r;
    SDL_FreeSurface(r->surface);
    SDL_DestroyTexture(r->texture);
    r->surface = s;
    r->texture = nullptr;
    r->scaled = false;
    return r;
  }
  if (!p.rasters.empty() && !steadySize(p, rw, rh)) {
    // A shrinking picture (a scale animation) is scaled down from the nearest larger raster:
    // far cheaper than rasterising it again, and as sharp while it moves.
    Raster* larger = nullptr;
    for (Raster& r : p.rasters)
      if (r.surface && r.w >= rw && r.h >= rh && r.w <= kScaledFrom * rw && r.h <= kScaledFrom * rh &&
          (!larger || r.w * r.h < larger->w * larger->h))
        larger = &r;
    if (larger) {
      if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, rw, rh, 32, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_BlendMode was = SDL_BLENDMODE_NONE;
        SDL_GetSurfaceBlendMode(larger->surface, &was);
        SDL_SetSurfaceBlendMode(larger->surface, SDL_BLENDMODE_NONE);
        const bool ok = SDL_SoftStretchLinear(larger->surface, nullptr, s, nullptr) == 0;
        SDL_SetSurfaceBlendMode(larger->surface, was);
        if (ok) {
          Raster& made = keepRaster(p, rw, rh, s);
          made.scaled = true;
          return &made;
        }
        SDL_FreeSurface(s);
      }
    }
    // Another size while the picture is drawn at others: made with room to grow, so that the
    // next frames of a growing animation draw from it too.
    rw = rasterSize(w * kRasterGrowth);
    rh = rasterSize(h * kRasterGrowth);
  }
  SDL_Surface* s = rasteriseNoting(p, rw, rh);
  if (!s) {
    engine::Log::once(engine::Log::Level::Warning, p.file.string() + ": cannot be rasterised (" + IMG_GetError() + "); it is not drawn");
    return nullptr;
  }
  return &keepRaster(p, rw, rh, s);
}

Renderer::Raster& Renderer::keepRaster(Picture& p, int w, int h, SDL_Surface* s) {
  if (p.rasters.size() >= kRastersPerPicture) {
    auto oldest = std::min_element(p.rasters.begin(), p.rasters.end(), [](const Raster& a, const Raster& b) { return a.lastUsed < b.lastUsed; });
    SDL_FreeSurface(oldest->surface);
    SDL_DestroyTexture(oldest->texture);
    p.rasters.erase(oldest);
  }
  Raster r;
  r.w = w;
  r.h = h;
  r.surface = s;
  r.lastUsed = frame_;
  p.rasters.push_back(r);
  return p.rasters.back();
}

SDL_Texture* Renderer::textureOf(Picture& p) {
  p.textureUsed = frame_;
  if (!p.texture && p.surface) {
    p.texture = SDL_CreateTextureFromSurface(renderer_, p.surface);
    if (p.texture) SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
    // The accelerated renderer keeps its own copy; the software one still makes copies from it.
    if (p.texture && !software_ && static_cast<int>(&p - pictures_.data()) != glow_) {
      SDL_FreeSurface(p.surface);
      p.surface = nullptr;
    }
  }
  return p.texture;
}

Renderer::Source Renderer::source(int picture, const DrawQuad& q, int drawnW, int drawnH) {
  Picture& p = pictures_[picture];
  Source s;
  int fullW = 0, fullH = 0;
  if (p.svg) {
    const Vec2 want = svgWantedSize(q, drawnW, drawnH);
    Raster* r = raster(p, static_cast<int>(want.x), static_cast<int>(want.y));
    if (!r) return s;
    if (!r->texture && !software_) r->texture = linearTexture(r->surface);
    s.surface = r->surface;
    s.texture = r->texture;
    s.variant = r->w * 65536 + r->h;
    fullW = r->surface ? r->surface->w : r->w;
    fullH = r->surface ? r->surface->h : r->h;
    s.opaque = false;
  } else {
    s.surface = p.surface;
    s.texture = p.texture;
    fullW = static_cast<int>(p.size.x);
    fullH = static_cast<int>(p.size.y);
    s.opaque = p.opaque;
  }
  s.texW = fullW;
  s.texH = fullH;
  const int x0 = static_cast<int>(std::lround(q.uv.x * fullW)), x1 = static_cast<int>(std::lround(q.uv.z * fullW));
  const int y0 = static_cast<int>(std::lround((1 - q.uv.w) * fullH)), y1 = static_cast<int>(std::lround((1 - q.uv.y) * fullH));
  s.x = std::clamp(x0, 0, fullW - 1);
  s.y = std::clamp(y0, 0, fullH - 1);
  s.w = std::clamp(x1 - x0, 1, fullW - s.x);
  s.h = std::clamp(y1 - y0, 1, fullH - s.y);
  return s;
}

void Renderer::setTint(SDL_Texture* t, const DrawQuad& q, bool opaque) {
  SDL_SetTextureColorMod(t, channel(q.color.x), channel(q.color.y), channel(q.color.z));
  const Uint8 a = channel(q.color.w);
  SDL_SetTextureAlphaMod(t, a);
  // A light's glow adds to what lies under it, so the darkened level brightens around the light
  // and what stands in it (the character carrying it) keeps its own colours.
  const SDL_BlendMode blend = q.picture == glow_ ? SDL_BLENDMODE_ADD
                              : (opaque && a == 255) ? SDL_BLENDMODE_NONE
                                                     : SDL_BLENDMODE_BLEND;
  SDL_SetTextureBlendMode(t, blend);
}

void Renderer::rasterAhead(const DrawList& list, size_t firstWorld) {
  struct Job {
    int picture, w, h;
    SDL_Surface* surface = nullptr;
    std::string problem;
    bool cached = false;
  };
  std::vector<Job> jobs;
  auto want = [&](const DrawQuad& q) {
    if (q.color.w <= 0 || q.picture < 0 || q.picture >= static_cast<int>(pictures_.size())) return;
    Picture& pic = pictures_[q.picture];
    if (!pic.svg) return;
    int drawnW = 0, drawnH = 0;
    drawnSize(placeQuad(q), q, drawnW, drawnH);
    if (drawnW <= 0 || drawnH <= 0) return;
    const Vec2 size = svgWantedSize(q, drawnW, drawnH);
    const int rw = rasterSize(size.x), rh = rasterSize(size.y);
    if (usableRaster(pic, rw, rh)) return;
    for (const Job& j : jobs)
      if (j.picture == q.picture && j.w == rw && j.h == rh) return;
    jobs.push_back({q.picture, rw, rh, nullptr, {}, false});
  };
  for (size_t i = firstWorld; i < list.world.size(); ++i) want(list.world[i]);
  for (const UiDraw& u : list.ui)
    if (u.text < 0) want(u.quad);
  // A single new raster is made where the frame draws it.
  if (jobs.size() < 2) return;
  // Rasterising touches no renderer state: the pictures' surfaces are made on worker threads.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      jobs[i].surface = rasteriseKept(pictures_[jobs[i].picture], jobs[i].w, jobs[i].h, jobs[i].problem, jobs[i].cached);
    }
  };
  const size_t threads = std::min<size_t>(jobs.size(), workerThreads());
  std::vector<std::thread> workers;
  for (size_t t = 1; t < threads; ++t) workers.emplace_back(work);
  // Meanwhile this thread sets the frame's texts, which the text renderer keeps for the frame.
  for (const UiDraw& u : list.ui)
    if (u.text >= 0) textBlock(list.texts[u.text]);
  work();
  for (std::thread& t : workers) t.join();
  // A picture that cannot be rasterised is left to the frame, which says so.
  for (Job& j : jobs) {
    ++(j.cached ? stats_.cached : stats_.rasterised);
    if (!j.problem.empty()) engine::Log::once(engine::Log::Level::Warning, j.problem);
    if (j.surface) keepRaster(pictures_[j.picture], j.w, j.h, j.surface);
  }
}

void Renderer::collectItems(const DrawList& list, float keep, size_t firstWorld) {
  items_.clear();
  auto quad = [&](const DrawQuad& q) {
    if (q.color.w <= 0) return;
    Item item;
    item.quad = q;
    const QuadPlacement p = placeQuad(q);
    item.drawn = {quadKey(q, p), quadBox(q, p)};
    items_.push_back(item);
  };
  for (size_t i = firstWorld; i < list.world.size(); ++i) {
    DrawQuad q = list.world[i];
    q.color = Color(Vec3(q.color) * keep, q.color.w);
    quad(q);
  }
  if (list.lit) {
    for (const DrawLight& l : list.lights) {
      DrawQuad q;
      q.picture = glow_;
      q.color = glm::clamp(l.color, 0.0f, 1.0f);
      q.color.w = 0.5f;  // added to what lies under it (setTint)
      const Vec2 c = l.center, r(l.radius);
      // The picture's bottom-left at the screen's lower left: v runs up the screen.
      q.corners = {Vec2(c.x - r.x, c.y + r.y), Vec2(c.x + r.x, c.y + r.y), Vec2(c.x + r.x, c.y - r.y), Vec2(c.x - r.x, c.y - r.y)};
      quad(q);
    }
  }
  for (const UiDraw& u : list.ui) {
    if (u.text < 0) {
      quad(u.quad);
      continue;
    }
    const DrawText& t = list.texts[u.text];
    const TextRenderer::Block* b = textBlock(t);
    if (!b || !b->texture) continue;
    const float sx = glm::length(t.xAxis), sy = glm::length(t.yAxis);
    // The block in element units, placed in the rectangle by the alignment.
    const float bw = b->width / sx, bh = b->height / sy;
    const int column = static_cast<int>(t.alignment) % 3, row = static_cast<int>(t.alignment) / 3;
    const float ex = column == 0 ? 0 : column == 1 ? (t.size.x - bw) * 0.5f : t.size.x - bw;
    const float ey = row == 0 ? t.size.y - bh : row == 1 ? (t.size.y - bh) * 0.5f : 0;
    auto at = [&](float x, float y) { return t.origin + t.xAxis * x + t.yAxis * y; };
    Item item;
    item.text = b;
    item.quad.color = t.color;
    item.quad.corners = {at(ex, ey), at(ex + bw, ey), at(ex + bw, ey + bh), at(ex, ey + bh)};
    const QuadPlacement p = placeQuad(item.quad);
    item.drawn = {textKey(t, item.quad, p), quadBox(item.quad, p)};
    items_.push_back(item);
  }
}

void Renderer::drawItem(const Item& item) {
  if (item.text)
    drawTexture(item.text->texture, item.text->width, item.text->height, item.quad, false);
  else
    drawQuad(item.quad);
}

void Renderer::drawBase(const DrawList& list, const BackdropPlan& plan, bool backdrop, float keep, bool whole) {
  if (!backdrop || !plan.coversScreen) {
    const Color clear = list.clearColor * keep;
    SDL_SetRenderDrawColor(renderer_, channel(clear.x), channel(clear.y), channel(clear.z), 255);
    if (whole) {
      SDL_RenderClear(renderer_);
    } else {
      // A clear ignores the clip rectangle; a fill keeps to it.
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_RenderFillRect(renderer_, nullptr);
    }
  }
  if (backdrop && !plan.coversScreen) fillAroundBackdrop(plan, list.width, list.height);
  if (backdrop) drawBackdrop(plan);
}

// Where the picture does not reach the screen's edges, the screen beyond each of its edges takes
// that edge's colour, so a tall or a nearly square window shows the level's own sky and ground
// and not bare bands.
void Renderer::fillAroundBackdrop(const BackdropPlan& plan, int screenW, int screenH) {
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  for (const BackdropBand& b : backdropBands(plan, backdrop_.edges, screenW, screenH)) {
    SDL_SetRenderDrawColor(renderer_, static_cast<Uint8>(b.rgb >> 24), static_cast<Uint8>(b.rgb >> 16), static_cast<Uint8>(b.rgb >> 8), 255);
    const SDL_Rect r{b.x, b.y, b.w, b.h};
    SDL_RenderFillRect(renderer_, &r);
  }
}

void Renderer::draw(const DrawList& list) {
  stats_ = Stats{};
  // A lit level is drawn darker: every colour of it scaled down, the background's too, which
  // gives the picture of a black veil laid over it without a pass over every pixel.
  const float keep = list.lit ? 1.0f - kLitLevelDarkness : 1.0f;
  BackdropPlan plan;
  const bool planned = planBackdrop(list, keep, plan);
  // The pictures this frame needs at new sizes are rasterised at once, side by side (the
  // backdrop's layers where it is composed).
  rasterAhead(list, planned ? static_cast<size_t>(list.backdrop) : 0);
  const bool backdrop = planned && readyBackdrop(plan, list.width, list.height);
  collectItems(list, keep, backdrop ? static_cast<size_t>(list.backdrop) : 0);
  // What lies under the items: the same picture at the same place, or the same clear colour.
  DrawHasher base;
  base.value(list.width);
  base.value(list.height);
  base.value(backdrop);
  if (backdrop) {
    const int placed[8] = {plan.x, plan.y, plan.w, plan.h, static_cast<int>(plan.right.x), static_cast<int>(plan.right.y),
                           static_cast<int>(plan.down.x), static_cast<int>(plan.down.y)};
    base.value(placed);
  }
  if (!backdrop || !plan.coversScreen) {
    const Color clear = list.clearColor * keep;
    const Uint8 rgb[3] = {channel(clear.x), channel(clear.y), channel(clear.z)};
    base.value(rgb);
  }
  auto backdropBase = [&](bool whole) { drawBase(list, plan, backdrop, keep, whole); };
  // A backdrop composed again this frame may differ anywhere.
  const bool backdropKept = stats_.backdropsComposed == 0;
  const size_t veil = software_ ? veilIndex(list.width, list.height) : items_.size();
  bool parts = false, anyParts = false;
  // The picture under a veil is made on the veil's second frame: its first may be the frame of
  // a turn, which has enough to do.
  // A backdrop that moved or was composed again changes the whole picture under the veil: kept
  // apart, it would be drawn whole and then copied whole, so it is drawn under the veil on the
  // screen, and kept again once it holds still.
  const bool baseMoved = base.h != lastBase_ || !backdropKept;
  lastBase_ = base.h;
  const bool veiled = veil < items_.size() && veiledBefore_ && !baseMoved;
  veiledBefore_ = veil < items_.size();
  if (!veiled || !readyScene(list.width, list.height)) {
    // The picture under the veil, if kept, no longer matches what this frame leaves on screen.
    if (veiledBefore_) scene_.shown.valid = false;
    parts = anyParts = drawPass(shown_, 0, items_.size(), base.h, backdropKept, nullptr, backdropBase, list.width, list.height);
  } else {
    // A translucent veil over the whole screen (a menu's dimming, the flash of a turn) changes
    // every pixel when its alpha moves. What lies under it is kept drawn in a picture of its
    // own, drawn again where it changes as the screen is; the screen is that picture, the veil
    // and what lies over it.
    SDL_SetRenderTarget(renderer_, scene_.texture);
    const bool sceneParts = drawPass(scene_.shown, 0, veil, base.h, backdropKept, nullptr, backdropBase, list.width, list.height);
    SDL_SetRenderTarget(renderer_, nullptr);
    const std::vector<PixelRect> sceneChanged = parts_;
    DrawHasher over;
    over.value(list.width);
    over.value(list.height);
    over.value(scene_.texture);
    parts = drawPass(shown_, veil, items_.size(), over.h, sceneParts, &sceneChanged,
                     [&](bool) { SDL_RenderCopy(renderer_, scene_.texture, nullptr, nullptr); }, list.width, list.height);
    anyParts = parts || sceneParts;
    scene_.lastUsed = frame_;
    stats_.veiled = true;
  }
  stats_.parts = parts ? static_cast<int>(parts_.size()) : 0;
  endFrame(anyParts);
}

bool Renderer::drawPass(Shown& shown, size_t first, size_t last, uint64_t base, bool mayPart, const std::vector<PixelRect>* also,
                        const std::function<void(bool)>& drawBaseFn, int width, int height) {
  drawnItems_.clear();
  for (size_t i = first; i < last; ++i) drawnItems_.push_back(items_[i].drawn);
  // The software renderer draws into pixels that stay: where nothing changed they are right.
  bool parts = software_ && shown.valid && shown.base == base && mayPart && changedParts(shown.items, drawnItems_, width, height, parts_);
  if (parts && also) parts_.insert(parts_.end(), also->begin(), also->end());
  if (!parts) parts_.clear();
  // An item drawn provisionally (before its prepared copy exists) is drawn the same way in the
  // frame's other parts, and again next frame.
  auto drawTracked = [&](size_t i) {
    holdBack_ = provisional_ = items_[i].provisional;
    drawItem(items_[i]);
    items_[i].provisional = provisional_;
  };
  if (!parts) {
    drawBaseFn(true);
    for (size_t i = first; i < last; ++i) drawTracked(i);
  } else {
    for (const PixelRect& r : parts_) {
      const SDL_Rect clip{r.x, r.y, r.w, r.h};
      SDL_RenderSetClipRect(renderer_, &clip);
      drawBaseFn(false);
      for (size_t i = first; i < last; ++i)
        if (items_[i].drawn.box.intersects(r)) drawTracked(i);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  holdBack_ = false;
  for (size_t i = first; i < last; ++i)
    if (items_[i].provisional) drawnItems_[i - first].key = ~drawnItems_[i - first].key;
  shown.valid = software_;
  shown.parts = parts;
  shown.base = base;
  std::swap(shown.items, drawnItems_);
  return parts;
}

size_t Renderer::veilIndex(int width, int height) const {
  // The topmost translucent plain rectangle over the whole screen, with something under it.
  for (size_t i = items_.size(); i-- > 1;) {
    const Item& item = items_[i];
    if (item.text || item.quad.picture >= 0 || item.quad.color.w >= 1.0f) continue;
    const QuadPlacement p = placeQuad(item.quad);
    if (p.axisAligned && p.x <= 0 && p.y <= 0 && p.x + p.w >= width && p.y + p.h >= height) return i;
  }
  return items_.size();
}

bool Renderer::readyScene(int width, int height) {
  if (scene_.texture && scene_.w == width && scene_.h == height) return true;
  freeScene();
  scene_.texture = SDL_CreateTexture(renderer_, screenFormat_, SDL_TEXTUREACCESS_TARGET, width, height);
  if (!scene_.texture) return false;
  SDL_SetTextureBlendMode(scene_.texture, SDL_BLENDMODE_NONE);
  scene_.w = width;
  scene_.h = height;
  return true;
}

void Renderer::freeScene() {
  if (scene_.texture) SDL_DestroyTexture(scene_.texture);
  scene_ = Scene{};
}

void Renderer::freeBackdrop() {
  if (backdrop_.texture) SDL_DestroyTexture(backdrop_.texture);
  for (SDL_Texture* t : backdrop_.tiles) SDL_DestroyTexture(t);
  backdrop_ = Backdrop{};
}

bool Renderer::readyBackdrop(const BackdropPlan& plan, int screenW, int screenH) {
  // The software renderer copies the picture as it lies on the screen; the accelerated one
  // draws it turned.
  const bool turned = software_ && (backdrop_.right != plan.right || backdrop_.down != plan.down);
  if ((!backdrop_.exists() || !(backdrop_.layout == plan.layout) || turned) && !composeBackdrop(plan, screenW, screenH)) return false;
  if (backdrop_.pending > 0) composeTiles(plan, screenW, screenH, kTilesAhead);
  backdrop_.lastUsed = frame_;
  return true;
}

void Renderer::composeTiles(const BackdropPlan& plan, int screenW, int screenH, int ahead) {
  Backdrop& b = backdrop_;
  std::vector<const PixelRuns*> runs;
  for (const BackdropLayer& l : b.layout.layers) runs.push_back(&pictures_[l.picture].runs);
  const PixelTurn to(b.layout.w, b.layout.h, b.right, b.down);
  auto compose = [&](int tx, int ty) {
    const size_t i = static_cast<size_t>(ty) * b.tilesX + tx;
    if (b.composed[i]) return;
    // The tile holds the buffer's elements from (x0, y0): the picture lies in it as it lies in
    // the buffer, moved by that much.
    const int x0 = tx * kBackdropTile, y0 = ty * kBackdropTile;
    const PixelRect cell{x0, y0, std::min(kBackdropTile, to.bufferW - x0), std::min(kBackdropTile, to.bufferH - y0)};
    PixelTurn at = to;
    at.ox -= x0;
    at.oy -= y0;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(b.tiles[i], nullptr, &pixels, &pitch) != 0) return;
    composeBackdropPixels(b.layout, runs, static_cast<uint32_t*>(pixels), pitch / 4, at, 1, pictureArea(to, cell));
    SDL_UnlockTexture(b.tiles[i]);
    b.composed[i] = 1;
    --b.pending;
  };
  // What the screen shows first; a picture that leaves some of the screen bare is composed
  // whole, as the colours around it come from all of its edges.
  const bool whole = !plan.coversScreen;
  const int sx0 = std::max(0, -plan.x), sy0 = std::max(0, -plan.y);
  const int sx1 = std::min(to.bufferW, screenW - plan.x), sy1 = std::min(to.bufferH, screenH - plan.y);
  if (!whole && sx1 > sx0 && sy1 > sy0)
    for (int ty = sy0 / kBackdropTile; ty <= (sy1 - 1) / kBackdropTile; ++ty)
      for (int tx = sx0 / kBackdropTile; tx <= (sx1 - 1) / kBackdropTile; ++tx) compose(tx, ty);
  // Then a few more a frame, until the whole picture is composed.
  for (int ty = 0; ty < b.tilesY && b.pending > 0 && (whole || ahead > 0); ++ty)
    for (int tx = 0; tx < b.tilesX && b.pending > 0 && (whole || ahead > 0); ++tx)
      if (!b.composed[static_cast<size_t>(ty) * b.tilesX + tx]) {
        compose(tx, ty);
        --ahead;
      }
  if (b.pending > 0) return;
  // Composed whole: the colours around the picture come from its edges.
  std::vector<const uint32_t*> rows(b.tiles.size());
  int pitch = 0;
  for (size_t i = 0; i < b.tiles.size(); ++i) {
    void* pixels = nullptr;
    if (SDL_LockTexture(b.tiles[i], nullptr, &pixels, &pitch) == 0) rows[i] = static_cast<const uint32_t*>(pixels);
  }
  b.edges = backdropEdges(
      [&](int x, int y) {
        const uint32_t* tile = rows[static_cast<size_t>(y / kBackdropTile) * b.tilesX + x / kBackdropTile];
        return tile ? tile[static_cast<size_t>(y % kBackdropTile) * (pitch / 4) + x % kBackdropTile] : 0u;
      },
      to, b.layout.w, b.layout.h);
  for (size_t i = 0; i < b.tiles.size(); ++i)
    if (rows[i]) SDL_UnlockTexture(b.tiles[i]);
}

bool Renderer::layerRuns(const std::vector<BackdropLayer>& layers) {
  // Each layer's runs at the size it is drawn. The missing ones come from rasters made a few
  // at a time on worker threads (each is about as large as the whole backdrop), let go at once.
  std::vector<size_t> missing;
  for (size_t i = 0; i < layers.size(); ++i) {
    const Picture& p = pictures_[layers[i].picture];
    if ((p.runs.w != layers[i].w || p.runs.h != layers[i].h) &&
        std::none_of(missing.begin(), missing.end(), [&](size_t m) { return layers[m].picture == layers[i].picture; }))
      missing.push_back(i);
  }
  const size_t atOnce = std::clamp<size_t>(workerThreads(), 1, kBackdropLayersAtOnce);
  for (size_t first = 0; first < missing.size(); first += atOnce) {
    const size_t last = std::min(missing.size(), first + atOnce);
    std::vector<PixelRuns> made(last - first);
    std::vector<std::string> problems(made.size());
    std::vector<char> cached(made.size(), 0);
    auto make = [&](size_t k) {
      const BackdropLayer& l = layers[missing[first + k]];
      const Picture& p = pictures_[l.picture];
      // Runs kept by an earlier run of the game take the place of rasterising the layer.
      if (p.svg && cache_.load(p.svgText, l.w, l.h, made[k], problems[k])) {
        if (made[k].w == l.w && made[k].h == l.h) {
          cached[k] = 1;
          return;
        }
        made[k] = PixelRuns{};
      }
      SDL_Surface* src = p.svg ? rasterise(p.svgText, std::min(l.w, kRasterMax), std::min(l.h, kRasterMax)) : p.surface;
      SDL_Surface* sized = src;
      if (src && (src->w != l.w || src->h != l.h)) {
        sized = SDL_CreateRGBSurfaceWithFormat(0, l.w, l.h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (sized) SDL_SoftStretchLinear(src, nullptr, sized, nullptr);
      }
      if (sized) made[k] = PixelRuns::encode(static_cast<const uint32_t*>(sized->pixels), sized->pitch / 4, l.w, l.h);
      if (sized != src) SDL_FreeSurface(sized);
      if (src != p.surface) SDL_FreeSurface(src);
      if (p.svg && made[k].w > 0 && cache_.enabled()) {
        std::string notKept;
        cache_.store(p.svgText, l.w, l.h, made[k], notKept);
        if (problems[k].empty()) problems[k] = notKept;
      }
    };
    std::vector<std::thread> workers;
    for (size_t k = 1; k < made.size(); ++k) workers.emplace_back(make, k);
    make(0);
    for (std::thread& t : workers) t.join();
    for (size_t k = 0; k < made.size(); ++k) {
      Picture& p = pictures_[layers[missing[first + k]].picture];
      if (!problems[k].empty()) engine::Log::once(engine::Log::Level::Warning, problems[k]);
      if (p.svg) ++(cached[k] ? stats_.cached : stats_.rasterised);
      if (made[k].w == 0) {
        engine::Log::once(engine::Log::Level::Warning, p.file.string() + ": cannot be rasterised (" + IMG_GetError() + "); it is not drawn");
        return false;
      }
      p.runs = std::move(made[k]);
      // What is drawn from the picture now exists: none of its rasters is kept.
      for (Raster& r : p.rasters) {
        SDL_FreeSurface(r.surface);
        SDL_DestroyTexture(r.texture);
      }
      p.rasters.clear();
    }
  }
  return true;
}

bool Renderer::composeBackdrop(const BackdropPlan& plan, int screenW, int screenH) {
  const BackdropLayout& layout = plan.layout;
  // The software renderer's tiles are all of one size: a new picture, turned or not, takes
  // over the old one's instead of making its own.
  std::vector<SDL_Texture*> spare = std::move(backdrop_.tiles);
  backdrop_.tiles.clear();
  freeBackdrop();
  auto fail = [&] {
    for (SDL_Texture* t : spare) SDL_DestroyTexture(t);
    return false;
  };
  if (layout.w <= 0 || layout.h <= 0 || layout.w > kBackdropMax || layout.h > kBackdropMax || !layerRuns(layout.layers)) return fail();
  backdrop_.layout = layout;
  backdrop_.right = software_ ? plan.right : Vec2(1, 0);
  backdrop_.down = software_ ? plan.down : Vec2(0, 1);
  backdrop_.lastUsed = frame_;
  if (software_) {
    // The picture as it lies on the screen, in square tiles: what the screen shows is composed
    // now and the rest over the next frames, so that the frame of a turn composes a part of it.
    const PixelTurn to(layout.w, layout.h, plan.right, plan.down);
    backdrop_.tilesX = (to.bufferW + kBackdropTile - 1) / kBackdropTile;
    backdrop_.tilesY = (to.bufferH + kBackdropTile - 1) / kBackdropTile;
    const size_t n = static_cast<size_t>(backdrop_.tilesX) * backdrop_.tilesY;
    for (; spare.size() > n; spare.pop_back()) SDL_DestroyTexture(spare.back());
    while (spare.size() < n) {
      SDL_Texture* t = SDL_CreateTexture(renderer_, screenFormat_, SDL_TEXTUREACCESS_STREAMING, kBackdropTile, kBackdropTile);
      if (!t) {
        freeBackdrop();
        return fail();
      }
      SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
      spare.push_back(t);
    }
    backdrop_.tiles = std::move(spare);
    backdrop_.composed.assign(n, 0);
    backdrop_.pending = n;
    ++stats_.backdropsComposed;
    composeTiles(plan, screenW, screenH, 0);
    return true;
  }
  std::vector<const PixelRuns*> runs;
  for (const BackdropLayer& l : layout.layers) runs.push_back(&pictures_[l.picture].runs);
  // The accelerated renderer takes a copy of the picture in its own frame and turns it as it draws.
  const PixelTurn to(layout.w, layout.h, Vec2(1, 0), Vec2(0, 1));
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, layout.w, layout.h);
  if (!texture) return false;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  std::vector<uint32_t> picture(static_cast<size_t>(layout.w) * layout.h);
  composeBackdropPixels(layout, runs, picture.data(), layout.w, to, static_cast<int>(workerThreads()));
  backdrop_.edges = backdropEdges(picture.data(), layout.w, to, layout.w, layout.h);
  SDL_UpdateTexture(texture, nullptr, picture.data(), layout.w * 4);
  backdrop_.texture = texture;
  ++stats_.backdropsComposed;
  return true;
}

void Renderer::drawBackdrop(const BackdropPlan& plan) {
  if (!software_) {
    DrawQuad q;
    q.corners = plan.corners;
    drawTriangles(backdrop_.texture, backdrop_.layout.w, backdrop_.layout.h, nullptr, q);
    return;
  }
  // The tiles the target shows (within its clip rectangle, when drawing a part of it).
  SDL_Rect clip{0, 0, 0, 0};
  SDL_RenderGetClipRect(renderer_, &clip);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  if (SDL_RectEmpty(&clip)) clip = {0, 0, outW, outH};
  const PixelTurn to(backdrop_.layout.w, backdrop_.layout.h, backdrop_.right, backdrop_.down);
  for (int ty = 0; ty < backdrop_.tilesY; ++ty)
    for (int tx = 0; tx < backdrop_.tilesX; ++tx) {
      const int x0 = tx * kBackdropTile, y0 = ty * kBackdropTile;
      const SDL_Rect from{0, 0, std::min(kBackdropTile, to.bufferW - x0), std::min(kBackdropTile, to.bufferH - y0)};
      const SDL_Rect d{plan.x + x0, plan.y + y0, from.w, from.h};
      if (SDL_HasIntersection(&d, &clip)) SDL_RenderCopy(renderer_, backdrop_.tiles[static_cast<size_t>(ty) * backdrop_.tilesX + tx], &from, &d);
    }
  ++stats_.copies;
}

void Renderer::drawQuad(const DrawQuad& q) {
  if (q.color.w <= 0) return;
  const QuadPlacement p = placeQuad(q);
  if (q.picture < 0 || q.picture >= static_cast<int>(pictures_.size())) {
    if (p.axisAligned) {
      const Uint8 a = channel(q.color.w);
      if (software_ && a < 255 && static_cast<int64_t>(p.w) * p.h >= kVeilArea && drawVeil(q, p)) return;
      SDL_SetRenderDrawBlendMode(renderer_, a < 255 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, channel(q.color.x), channel(q.color.y), channel(q.color.z), a);
      const SDL_Rect r{p.x, p.y, p.w, p.h};
      SDL_RenderFillRect(renderer_, &r);
      ++stats_.fills;
    } else {
      drawTriangles(nullptr, 1, 1, nullptr, q);
    }
    return;
  }
  int drawnW = 0, drawnH = 0;
  drawnSize(p, q, drawnW, drawnH);
  if (drawnW <= 0 || drawnH <= 0) return;
  Source s = source(q.picture, q, drawnW, drawnH);
  if (!s.surface && !s.texture) return;
  Picture& pic = pictures_[q.picture];
  if (software_ && p.axisAligned && s.surface && drawPrepared(q.picture, s, p, q)) return;
  SDL_Texture* t = s.texture;
  if (!t) {
    if (pic.svg) {
      for (Raster& r : pic.rasters)
        if (r.surface == s.surface) t = r.texture = linearTexture(r.surface);
    } else {
      t = textureOf(pic);
    }
  } else if (!pic.svg) {
    pic.textureUsed = frame_;
  }
  if (!t) return;
  if (software_ && p.axisAligned)
    drawTurned(t, s, p, q, s.opaque);
  else
    drawTriangles(t, s.texW, s.texH, &s, q);
}

namespace {
// Each byte of a row of 32-bit pixels as (c * a + d * (255 - a)) / 255, rounded, where c
// repeats every 16 bytes (four pixels of the veil's colour, premultiplied by a): in 16-bit lanes
// that the compiler lays out as vector operations.
void blendBytes(uint8_t* row, size_t bytes, const uint16_t (&premultiplied)[16], uint16_t keep) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16)
    for (size_t j = 0; j < 16; ++j) {
      const uint16_t v = static_cast<uint16_t>(premultiplied[j] + static_cast<uint16_t>(row[i + j] * keep) + 127);
      row[i + j] = static_cast<uint8_t>(v / 255);
    }
  for (; i < bytes; ++i) row[i] = static_cast<uint8_t>((premultiplied[i & 15] + row[i] * keep + 127) / 255);
}
}  // namespace

bool Renderer::blendVeilInPlace(uint32_t rgb, uint8_t a, const QuadPlacement& p) {
  if (!software_ || !screenPixels_ || SDL_GetRenderTarget(renderer_)) return false;
  // What is queued lies under the veil: it goes to the pixels first.
  SDL_RenderFlush(renderer_);
  SDL_Surface* s = screenPixels_();
  if (!s || (s->format->format != SDL_PIXELFORMAT_RGB888 && s->format->format != SDL_PIXELFORMAT_ARGB8888)) return false;
  SDL_Rect r{p.x, p.y, p.w, p.h}, clip{0, 0, 0, 0};
  SDL_RenderGetClipRect(renderer_, &clip);
  if (!SDL_RectEmpty(&clip) && !SDL_IntersectRect(&r, &clip, &r)) return true;
  const SDL_Rect all{0, 0, s->w, s->h};
  if (!SDL_IntersectRect(&r, &all, &r)) return true;
  // Bytes in memory: blue, green, red, then alpha (kept opaque) or unused.
  const uint16_t channels[4] = {static_cast<uint16_t>(rgb & 0xFF), static_cast<uint16_t>((rgb >> 8) & 0xFF), static_cast<uint16_t>((rgb >> 16) & 0xFF), 255};
  uint16_t premultiplied[16];
  for (int j = 0; j < 16; ++j) premultiplied[j] = static_cast<uint16_t>(channels[j & 3] * a);
  const uint16_t keep = static_cast<uint16_t>(255 - a);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  for (int y = r.y; y < r.y + r.h; ++y)
    blendBytes(static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch + static_cast<ptrdiff_t>(r.x) * 4,
               static_cast<size_t>(r.w) * 4, premultiplied, keep);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return true;
}

bool Renderer::drawVeil(const DrawQuad& q, const QuadPlacement& p) {
  const uint32_t rgb = (static_cast<uint32_t>(channel(q.color.x)) << 16) | (static_cast<uint32_t>(channel(q.color.y)) << 8) | channel(q.color.z);
  if (blendVeilInPlace(rgb, channel(q.color.w), p)) {
    ++stats_.fills;
    return true;
  }
  if (!veil_.texture) {
    veil_.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kVeilTile, kVeilTile);
    if (!veil_.texture) return false;
    veil_.rgb = ~rgb;
  }
  if (veil_.rgb != rgb) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(veil_.texture, nullptr, &pixels, &pitch) != 0) return false;
    for (int y = 0; y < kVeilTile; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch);
      std::fill(row, row + kVeilTile, 0xFF000000u | rgb);
    }
    SDL_UnlockTexture(veil_.texture);
    veil_.rgb = rgb;
  }
  SDL_SetTextureColorMod(veil_.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(veil_.texture, channel(q.color.w));
  SDL_SetTextureBlendMode(veil_.texture, SDL_BLENDMODE_BLEND);
  // Tiled copies of the opaque picture, each laid over what is there by the alpha.
  for (int y = p.y; y < p.y + p.h; y += kVeilTile)
    for (int x = p.x; x < p.x + p.w; x += kVeilTile) {
      const int w = std::min(kVeilTile, p.x + p.w - x), h = std::min(kVeilTile, p.y + p.h - y);
      const SDL_Rect from{0, 0, w, h}, to{x, y, w, h};
      SDL_RenderCopy(renderer_, veil_.texture, &from, &to);
    }
  ++stats_.fills;
  return true;
}

void Renderer::drawTriangles(SDL_Texture* texture, int texW, int texH, const Source* src, const DrawQuad& q) {
  const SDL_Color c{channel(q.color.x), channel(q.color.y), channel(q.color.z), channel(q.color.w)};
  // Corner i shows texture point (left or right, bottom or top) of the source part.
  float l = 0, r = 1, top = 0, bottom = 1;
  if (src) {
    // Half a texel in from the edges, so that filtering does not blend in the neighbouring cell
    // of a sprite sheet.
    l = (src->x + 0.5f) / texW;
    r = (src->x + src->w - 0.5f) / texW;
    top = (src->y + 0.5f) / texH;
    bottom = (src->y + src->h - 0.5f) / texH;
  }
  const SDL_FPoint uv[4] = {{l, bottom}, {r, bottom}, {r, top}, {l, top}};
  SDL_Vertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{{q.corners[i].x, q.corners[i].y}, c, uv[i]};
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  if (texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  } else {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  }
  SDL_RenderGeometry(renderer_, texture, v, 4, kIndices, 6);
  ++stats_.triangles;
}

void Renderer::drawTurned(SDL_Texture* texture, const Source& src, const QuadPlacement& p, const DrawQuad& q, bool opaque) {
  // SDL mirrors horizontally first, then turns clockwise (y points down) about the centre.
  double angle = 0;
  bool flip = false;
  for (int a = 0; a < 4; ++a)
    for (int f = 0; f < 2; ++f) {
      Vec2 right(f ? -1.0f : 1.0f, 0.0f), down(0.0f, 1.0f);
      for (int k = 0; k < a; ++k) {
        right = Vec2(-right.y, right.x);
        down = Vec2(-down.y, down.x);
      }
      if (right == p.right && down == p.down) {
        angle = 90.0 * a;
        flip = f != 0;
      }
    }
  const bool sideways = angle == 90.0 || angle == 270.0;
  const float w = static_cast<float>(sideways ? p.h : p.w), h = static_cast<float>(sideways ? p.w : p.h);
  const SDL_FRect dst{p.x + p.w * 0.5f - w * 0.5f, p.y + p.h * 0.5f - h * 0.5f, w, h};
  const SDL_Rect srcRect{src.x, src.y, src.w, src.h};
  setTint(texture, q, opaque);
  if (angle == 0 && !flip) {
    const SDL_Rect d{p.x, p.y, p.w, p.h};
    SDL_RenderCopy(renderer_, texture, &srcRect, &d);
  } else {
    SDL_RenderCopyExF(renderer_, texture, &srcRect, &dst, angle, nullptr, flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
  }
  ++stats_.scaled;
}

SDL_Surface* Renderer::prepare(const Source& src, const QuadPlacement& p, uint32_t tint) {
  const bool upright = p.right.x != 0;
  const int iw = upright ? p.w : p.h, ih = upright ? p.h : p.w;
  SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, iw, ih, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!scaled) return nullptr;
  SDL_Rect from{src.x, src.y, src.w, src.h};
  SDL_BlendMode was = SDL_BLENDMODE_NONE;
  SDL_GetSurfaceBlendMode(src.surface, &was);
  SDL_SetSurfaceBlendMode(src.surface, SDL_BLENDMODE_NONE);
  if (iw == src.w && ih == src.h)
    SDL_BlitSurface(src.surface, &from, scaled, nullptr);
  else
    SDL_SoftStretchLinear(src.surface, &from, scaled, nullptr);
  SDL_SetSurfaceBlendMode(src.surface, was);
  if (tint != 0xFFFFFFFF) {
    // The colour is multiplied in here: SDL copies a tinted picture several times slower.
    const uint32_t tr = tint >> 24, tg = (tint >> 16) & 0xFF, tb = (tint >> 8) & 0xFF, ta = tint & 0xFF;
    SDL_LockSurface(scaled);
    for (int y = 0; y < ih; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(scaled->pixels) + y * scaled->pitch);
      for (int x = 0; x < iw; ++x) {
        const uint32_t c = row[x];
        row[x] = ((((c >> 24) * ta + 127) / 255) << 24) | (((((c >> 16) & 0xFF) * tr + 127) / 255) << 16) |
                 (((((c >> 8) & 0xFF) * tg + 127) / 255) << 8) | (((c & 0xFF) * tb + 127) / 255);
      }
    }
    SDL_UnlockSurface(scaled);
  }
  if (p.right == Vec2(1, 0) && p.down == Vec2(0, 1)) return scaled;

  SDL_Surface* turned = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!turned) {
    SDL_FreeSurface(scaled);
    return nullptr;
  }
  SDL_LockSurface(scaled);
  SDL_LockSurface(turned);
  turnPixels(static_cast<const uint32_t*>(scaled->pixels), scaled->pitch / 4, PixelTurn(iw, ih, Vec2(1, 0), Vec2(0, 1)),
             static_cast<uint32_t*>(turned->pixels), turned->pitch / 4, PixelTurn(iw, ih, p.right, p.down), iw, ih, 1);
  SDL_UnlockSurface(turned);
  SDL_UnlockSurface(scaled);
  SDL_FreeSurface(scaled);
  return turned;
}

bool Renderer::preparedTurned(const CopyKey& key) const {
  // The size in the picture's own directions: sideways turns swap the screen's width and height.
  auto own = [](const CopyKey& k) { return k.rx != 0 ? std::pair(k.w, k.h) : std::pair(k.h, k.w); };
  for (const auto& [k, c] : copies_)
    if (k.picture == key.picture && k.variant == key.variant && k.sx == key.sx && k.sy == key.sy && k.sw == key.sw && k.sh == key.sh &&
        k.tint == key.tint && own(k) == own(key))
      return true;
  return false;
}

bool Renderer::drawPrepared(int picture, const Source& src, const QuadPlacement& p, const DrawQuad& q) {
  const uint32_t tint = (static_cast<uint32_t>(channel(q.color.x)) << 24) | (static_cast<uint32_t>(channel(q.color.y)) << 16) |
                       (static_cast<uint32_t>(channel(q.color.z)) << 8) | channel(q.color.w);
  const CopyKey key{picture, src.variant, src.x, src.y, src.w, src.h, p.w, p.h,
                    static_cast<int8_t>(p.right.x), static_cast<int8_t>(p.right.y), static_cast<int8_t>(p.down.x), static_cast<int8_t>(p.down.y), tint};
  auto it = copies_.find(key);
  if (it == copies_.end() && holdBack_) return false;
  if (it == copies_.end()) {
    // Prepare a copy only for what is asked for again (in this frame or the next): a quad whose
    // size changes every frame would otherwise be prepared every frame and used once.
    // A quad already prepared in another quarter turn is a still one the level turned: its copy
    // is made at once, so that the frames after a turn are not drawn the slow way.
    auto seen = seen_.find(key);
    if ((seen == seen_.end() || seen->second < frame_ - 1) && !preparedTurned(key)) {
      seen_[key] = frame_;
      provisional_ = true;
      return false;
    }
    if (seen != seen_.end()) seen_.erase(seen);
    SDL_Surface* s = prepare(src, p, tint);
    if (!s) return false;
    Copy c;
    c.opaque = allOpaque(s);
    c.texture = SDL_CreateTextureFromSurface(renderer_, s);
    c.bytes = static_cast<size_t>(s->w) * s->h * 4;
    SDL_FreeSurface(s);
    if (!c.texture) return false;
    copyBytes_ += c.bytes;
    it = copies_.emplace(key, c).first;
  }
  Copy& c = it->second;
  c.lastUsed = frame_;
  DrawQuad plain = q;
  plain.color = Color(1.0f);  // the colour is in the copy
  setTint(c.texture, plain, c.opaque);
  const SDL_Rect d{p.x, p.y, p.w, p.h};
  SDL_RenderCopy(renderer_, c.texture, nullptr, &d);
  ++stats_.copies;
  return true;
}

const TextRenderer::Block* Renderer::textBlock(const DrawText& t) {
  const float sx = glm::length(t.xAxis), sy = glm::length(t.yAxis);
  if (sx <= 0 || sy <= 0) return nullptr;
  const int pixelSize = static_cast<int>(std::lround(t.pixelSize));
  const int wrap = std::max(0, static_cast<int>(std::floor(t.size.x * sx + 0.5f)));
  return text_.render(t.text, t.font, pixelSize, wrap, t.alignment);
}

void Renderer::drawTexture(SDL_Texture* texture, int texW, int texH, const DrawQuad& q, bool opaque) {
  const QuadPlacement p = placeQuad(q);
  if (!p.axisAligned || !software_) {
    drawTriangles(texture, texW, texH, nullptr, q);
    return;
  }
  Source s;
  s.texture = texture;
  s.texW = texW;
  s.texH = texH;
  s.w = texW;
  s.h = texH;
  if (p.right == Vec2(1, 0) && p.down == Vec2(0, 1) && p.w == texW && p.h == texH) {
    setTint(texture, q, opaque);
    const SDL_Rect d{p.x, p.y, p.w, p.h};
    SDL_RenderCopy(renderer_, texture, nullptr, &d);
    ++stats_.copies;
    return;
  }
  drawTurned(texture, s, p, q, opaque);
}

void Renderer::endFrame(bool parts) {
  if (parts) {
    // What the items left as they were drew from counts as used in this frame too: it is on
    // screen, and is needed as soon as they are drawn again.
    for (auto& [k, c] : copies_)
      if (c.lastUsed == frame_ - 1) c.lastUsed = frame_;
    for (auto& [k, f] : seen_)
      if (f == frame_ - 1) f = frame_;
    for (Picture& p : pictures_) {
      if (p.textureUsed == frame_ - 1) p.textureUsed = frame_;
      for (Raster& r : p.rasters)
        if (r.lastUsed == frame_ - 1) r.lastUsed = frame_;
    }
  }
  ++frame_;
  for (auto it = copies_.begin(); it != copies_.end();) {
    if (it->second.lastUsed < frame_ - kPreparedKeepFrames) {
      SDL_DestroyTexture(it->second.texture);
      copyBytes_ -= it->second.bytes;
      it = copies_.erase(it);
    } else {
      ++it;
    }
  }
  while (copyBytes_ > kPreparedBytes) {
    auto oldest = std::min_element(copies_.begin(), copies_.end(), [](const auto& a, const auto& b) { return a.second.lastUsed < b.second.lastUsed; });
    if (oldest == copies_.end() || oldest->second.lastUsed >= frame_ - 1) break;
    SDL_DestroyTexture(oldest->second.texture);
    copyBytes_ -= oldest->second.bytes;
    copies_.erase(oldest);
  }
  if (frame_ % 60 == 0) std::erase_if(seen_, [&](const auto& e) { return e.second < frame_ - 2; });
  for (Picture& p : pictures_) {
    // The software renderer copies prepared pictures; a whole picture's texture serves only
    // while its quads change size, and its pixels stay in the surface.
    if (software_ && p.texture && p.surface && p.textureUsed < frame_ - kTextureKeepFrames) {
      SDL_DestroyTexture(p.texture);
      p.texture = nullptr;
    }
    std::erase_if(p.rasters, [&](Raster& r) {
      if (r.lastUsed >= frame_ - kRasterKeepFrames) return false;
      SDL_FreeSurface(r.surface);
      SDL_DestroyTexture(r.texture);
      return true;
    });
  }
  if (backdrop_.exists() && backdrop_.lastUsed < frame_ - kTextureKeepFrames) freeBackdrop();
  if (scene_.texture && scene_.lastUsed < frame_ - kTextureKeepFrames) freeScene();
  stats_.preparedBytes = copyBytes_;
  stats_.backdropBytes = backdrop_.texture ? static_cast<size_t>(backdrop_.layout.w) * backdrop_.layout.h * 4
                                           : backdrop_.tiles.size() * kBackdropTile * kBackdropTile * 4;
  text_.endFrame();
}

}  // namespace app
