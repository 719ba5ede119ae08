#pragma once
// Draws a DrawList with an SDL renderer, and keeps the pictures it draws (content/art/<name>.png
// or .svg, through SDL_image; an SVG is rasterised at the size it is drawn).
//
// With the accelerated renderer every quad is two textured triangles. SDL's software renderer
// is about ten times slower at triangles than at copying rectangles, so there a quad that is an
// upright rectangle (every quad of a level turned by quarter turns) is drawn as a copy of its
// picture already turned, mirrored and scaled to its size on screen: made once, kept while it
// is drawn, and copied pixel for pixel. A quad whose size changes from frame to frame (a scale
// animation) is drawn by SDL's own turned copy instead, and only a quad at another angle is
// drawn as triangles.
//
// The level's backdrop (backdrop.h) is composed into one opaque picture and drawn as one quad,
// on both renderers; the software one composes it turned as the screen shows it, so that it is
// a plain copy.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/backdrop.h"
#include "app/damage.h"
#include "app/raster_cache.h"
#include "app/draw_list.h"
#include "app/text.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace app {

class Renderer final : public PictureCatalog {
public:
  /// Draws through `renderer` (not owned); `software` says it is SDL's software renderer.
  /// `screenFormat` is the SDL pixel format of the pixels it draws into: the opaque pictures it
  /// keeps for copying (the backdrop, the picture under a veil) are made in it, so that a copy
  /// of one is a plain copy of memory rather than a conversion of every pixel.
  Renderer(SDL_Renderer* renderer, bool software, uint32_t screenFormat = kDefaultScreenFormat);
  /// SDL_PIXELFORMAT_ARGB8888, the format of the pictures drawn offscreen.
  static constexpr uint32_t kDefaultScreenFormat = 0x16362004u;
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  int find(std::string_view name) override;
  engine::Vec2 size(int picture) const override;

  /// Draws the list on the target (the caller presents). The software renderer draws again only
  /// the parts of the target that differ from the last frame it drew there (`changed`).
  void draw(const DrawList& list);
  /// Makes the next frame draw the whole target: its pixels were lost or changed elsewhere.
  void redrawAll() {
    shown_.valid = false;
    scene_.shown.valid = false;
  }
  /// Whether the last frame drew only parts of the target, and which: the rest was left as it
  /// was (none when nothing changed).
  bool drewParts() const { return shown_.parts; }
  const std::vector<PixelRect>& changed() const { return parts_; }
  TextRenderer& text() { return text_; }
  bool software() const { return software_; }
  /// Keeps the SVG rasters it makes in `folder` and reads them back from there in later runs
  /// (an empty path: none kept, the default).
  void setRasterCache(const std::filesystem::path& folder) {
    cache_ = RasterCache(folder);
    cache_.trim(RasterCache::kFolderCap);
  }
  /// The pixels the software renderer draws into when no target is set (the window's surface, a
  /// picture in memory), asked for when a veil over them is blended in place: several times
  /// faster than SDL's blended copies. Without it every veil goes through SDL.
  void setScreenPixels(std::function<SDL_Surface*()> pixels) { screenPixels_ = std::move(pixels); }

  /// How the last frame's quads were drawn.
  struct Stats {
    int copies = 0;    // pixel-for-pixel copies of prepared pictures or texts
    int scaled = 0;    // SDL's scaled or turned copies
    int triangles = 0; // quads drawn as two triangles
    int fills = 0;     // plain rectangles
    size_t preparedBytes = 0;  // held by the prepared pictures
    int backdropsComposed = 0;  // backdrop pictures composed from their layers this frame
    size_t backdropBytes = 0;   // held by the backdrop picture
    int parts = 0;              // rectangles drawn again, when not the whole target
    int rasterised = 0;         // SVG pictures rasterised this frame
    int cached = 0;             // SVG rasters read from the raster cache this frame
    bool veiled = false;        // drawn as the kept picture under a veil, the veil and what lies over it
  };
  const Stats& stats() const { return stats_; }

private:
  struct Raster {
    int w = 0, h = 0;
    SDL_Surface* surface = nullptr;
    SDL_Texture* texture = nullptr;
    int64_t lastUsed = 0;
    bool scaled = false;  // scaled down from a larger raster, not rasterised
  };
  struct Asked {
    int w, h;
    int64_t since, last;  // the frames it was first and last asked for, without a break
  };
  struct Picture {
    std::string name;
    std::filesystem::path file;
    bool svg = false;
    engine::Vec2 size{0.0f};
    bool opaque = false;
    SDL_Surface* surface = nullptr;  // PNG pixels, kept for the software renderer's copies
    SDL_Texture* texture = nullptr;
    int64_t textureUsed = 0;
    std::string svgText;
    std::vector<Raster> rasters;  // an SVG at the sizes it is drawn
    PixelRuns runs;               // as a backdrop layer: its pixels at the size it is drawn
    std::vector<Asked> asked;     // the raster sizes asked for in the last two frames
  };
  // Where a quad's pixels come from.
  struct Source {
    SDL_Surface* surface = nullptr;
    SDL_Texture* texture = nullptr;
    int texW = 0, texH = 0;
    int x = 0, y = 0, w = 0, h = 0;  // the part of the surface or texture, pixels
    int variant = 0;                 // which raster of an SVG
    bool opaque = false;
  };
  struct CopyKey {
    int picture, variant, sx, sy, sw, sh, w, h;
    int8_t rx, ry, dx, dy;
    uint32_t tint;  // RGBA, 8 bits each, multiplied into the copy
    bool operator==(const CopyKey&) const = default;
  };
  struct CopyKeyHash {
    size_t operator()(const CopyKey& k) const;
  };
  struct Copy {
    SDL_Texture* texture = nullptr;
    size_t bytes = 0;
    int64_t lastUsed = 0;
    bool opaque = false;
  };

  /// `p` rasterised at w × h, read from the raster cache when it holds it (else kept there),
  /// or null. Touches nothing of the renderer: worker threads call it side by side. `problem`
  /// tells of a cache file that was not used or not written; `cached` whether it was read.
  SDL_Surface* rasteriseKept(const Picture& p, int w, int h, std::string& problem, bool& cached) const;
  /// rasteriseKept for this thread, its problem logged and the raster counted in the stats.
  SDL_Surface* rasteriseNoting(const Picture& p, int w, int h);
  int add(Picture p);
  bool loadPicture(Picture& p);
  Source source(int picture, const DrawQuad& q, int drawnW, int drawnH);
  Raster* raster(Picture& p, int w, int h);
  /// A raster of `p` to draw it at rw × rh (rounded sizes) from: that size, or a larger one
  /// while the size keeps changing; null when one is to be made.
  Raster* usableRaster(Picture& p, int rw, int rh);
  /// Whether `p` was asked for at rw × rh in the frame before this one too (noted for the next).
  bool steadySize(Picture& p, int rw, int rh);
  /// Keeps a new raster of `p` (the least recently used one makes room when there are too many).
  Raster& keepRaster(Picture& p, int w, int h, SDL_Surface* s);
  void rasterAhead(const DrawList& list, size_t firstWorld);
  bool readyBackdrop(const BackdropPlan& plan, int screenW, int screenH);
  void drawBackdrop(const BackdropPlan& plan);
  bool composeBackdrop(const BackdropPlan& plan, int screenW, int screenH);
  /// Composes the software renderer's backdrop tiles not yet composed that a `screenW` ×
  /// `screenH` screen shows, then up to `ahead` more (all of them when the picture leaves some
  /// of the screen bare).
  void composeTiles(const BackdropPlan& plan, int screenW, int screenH, int ahead);
  bool layerRuns(const std::vector<BackdropLayer>& layers);
  void freeBackdrop();
  SDL_Texture* textureOf(Picture& p);
  SDL_Texture* linearTexture(SDL_Surface* s);
  // One thing drawn over the backdrop, this frame: a quad, or a text laid out on a quad.
  struct Item {
    DrawQuad quad;
    const TextRenderer::Block* text = nullptr;
    DrawnItem drawn;
    bool provisional = false;  // drawn before its prepared copy exists
  };
  void collectItems(const DrawList& list, float keep, size_t firstWorld);
  void drawItem(const Item& item);
  void drawBase(const DrawList& list, const BackdropPlan& plan, bool backdrop, float keep, bool whole);
  void fillAroundBackdrop(const BackdropPlan& plan, int screenW, int screenH);
  void drawQuad(const DrawQuad& q);
  /// Lays the translucent plain rectangle `q` over what is there; false when it cannot.
  bool drawVeil(const DrawQuad& q, const QuadPlacement& p);
  const TextRenderer::Block* textBlock(const DrawText& t);
  void drawTexture(SDL_Texture* texture, int texW, int texH, const DrawQuad& q, bool opaque);
  void drawTriangles(SDL_Texture* texture, int texW, int texH, const Source* src, const DrawQuad& q);
  void drawTurned(SDL_Texture* texture, const Source& src, const QuadPlacement& p, const DrawQuad& q, bool opaque);
  bool drawPrepared(int picture, const Source& src, const QuadPlacement& p, const DrawQuad& q);
  /// Whether the picture part of `key` is prepared at the same size in another orientation.
  bool preparedTurned(const CopyKey& key) const;
  SDL_Surface* prepare(const Source& src, const QuadPlacement& p, uint32_t tint);
  void setTint(SDL_Texture* texture, const DrawQuad& q, bool opaque);
  void endFrame(bool parts);

  SDL_Renderer* renderer_;
  bool software_;
  uint32_t screenFormat_;
  RasterCache cache_;
  TextRenderer text_;
  std::vector<Picture> pictures_;
  std::unordered_map<std::string, int> byName_;
  int glow_ = -1;
  // The backdrop picture: what it shows, and how its pixels lie (the software renderer's copy
  // is turned as the screen shows it, in square tiles; the accelerated one's stays in its own
  // frame, in one texture).
  struct Backdrop {
    BackdropLayout layout;
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Texture*> tiles;  // row by row, tilesX a row
    std::vector<char> composed;       // whether each tile is composed yet
    int tilesX = 0, tilesY = 0;
    size_t pending = 0;  // tiles not composed yet
    bool exists() const { return texture || !tiles.empty(); }
    engine::Vec2 right{1.0f, 0.0f}, down{0.0f, 1.0f};
    int64_t lastUsed = 0;
    BackdropEdges edges;  // the colours of the screen around the picture, where it leaves some bare
  };
  Backdrop backdrop_;
  // An opaque tile of a veil's colour (software renderer).
  struct Veil {
    SDL_Texture* texture = nullptr;
    uint32_t rgb = 0;
  };
  Veil veil_;
  std::unordered_map<CopyKey, Copy, CopyKeyHash> copies_;
  std::unordered_map<CopyKey, int64_t, CopyKeyHash> seen_;  // asked for, not yet prepared
  // What the target shows: the items of the last frame over a background of this key.
  struct Shown {
    bool valid = false;
    bool parts = false;  // the last frame drew only parts
    uint64_t base = 0;
    std::vector<DrawnItem> items;
  };
  Shown shown_;
  // What lies under a veil over the whole screen, drawn into a picture of the screen's size
  // (software renderer), and what that picture shows.
  struct Scene {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    Shown shown;
    int64_t lastUsed = 0;
  };
  Scene scene_;
  bool veiledBefore_ = false;  // the last frame had a veil over the whole screen
  std::function<SDL_Surface*()> screenPixels_;
  /// Lays the veil's colour at alpha `a` over the screen's pixels in `p` (within the clip
  /// rectangle), in place; false when it cannot (a target set, no pixels, another format).
  bool blendVeilInPlace(uint32_t rgb, uint8_t a, const QuadPlacement& p);
  uint64_t lastBase_ = 0;       // what lay under the last frame's items (its backdrop's place, its clear colour)
  /// Draws items [first, last) over the base that `drawBase` draws (whole: the whole target,
  /// else within the clip rectangle), keyed `base`: only the parts that changed since `shown`
  /// when it may (and the parts `also` names), else all of it. Whether it drew parts.
  bool drawPass(Shown& shown, size_t first, size_t last, uint64_t base, bool mayPart, const std::vector<PixelRect>* also,
                const std::function<void(bool)>& drawBase, int width, int height);
  /// The item that is a veil over the whole `width` × `height` screen, or the item count.
  size_t veilIndex(int width, int height) const;
  bool readyScene(int width, int height);
  void freeScene();
  std::vector<Item> items_;
  std::vector<DrawnItem> drawnItems_;
  std::vector<PixelRect> parts_;
  bool provisional_ = false;  // the quad just drawn was drawn another way than it will be next
  bool holdBack_ = false;     // the item being drawn was drawn provisionally in an earlier part
  size_t copyBytes_ = 0;
  int64_t frame_ = 0;
  Stats stats_;
};

}  // namespace app
