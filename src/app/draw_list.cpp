#include "app/draw_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/particle_effect.h"
#include "engine/anim/renderers.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

namespace app {
using engine::Color;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// What a component adds to the world's picture. Most components draw nothing, and a
// component's class is fixed by its registered type, so the answer is worked out once per type
// (as componentAs does) instead of four look-ups per component per frame.
enum class DrawnKind : uint8_t { Unknown, Nothing, Sprite, Mesh, Particles, Light };

DrawnKind drawnKindOf(engine::Component* p) {
  const auto classify = [p] {
    if (engine::componentAs<engine::SpriteRenderer>(p)) return DrawnKind::Sprite;
    if (engine::componentAs<engine::MeshRenderer>(p)) return DrawnKind::Mesh;
    if (engine::componentAs<engine::ParticleEffect>(p)) return DrawnKind::Particles;
    if (engine::componentAs<engine::Light>(p)) return DrawnKind::Light;
    return DrawnKind::Nothing;
  };
  const std::uint32_t id = p->typeId();
  if (id == 0) return classify();
  thread_local std::vector<DrawnKind> kinds;
  if (id >= kinds.size()) kinds.resize(id + 1, DrawnKind::Unknown);
  DrawnKind& kind = kinds[id];
  if (kind == DrawnKind::Unknown) kind = classify();
  return kind;
}

// A texture window larger than this many tiles is drawn stretched once instead of tiled.
constexpr int kMaxTiles = 1024;

// From world points to screen pixels (y down) through an orthographic camera.
struct View {
  glm::mat4 worldToView{1.0f};
  float pixelsPerUnit = 1;
  Vec2 centre{0.0f};

  // Nothing flips z on the way, so depth grows away from the camera and a negative depth lies
  // behind it.
  Vec2 toScreen(Vec3 world, float* depth = nullptr) const {
    const glm::vec4 v = worldToView * glm::vec4(world, 1.0f);
    if (depth) *depth = v.z;
    return {centre.x + v.x * pixelsPerUnit, centre.y - v.y * pixelsPerUnit};
  }
};

// One renderer's quads with what orders them: sorting order first, then distance (farther first).
struct WorldEntry {
  int sortingOrder = 0;
  float depth = 0;
  size_t first = 0, count = 0;  // in the scratch list of quads
};

engine::Camera* levelCamera() {
  if (engine::Camera* c = engine::Camera::main()) return c;
  for (engine::Camera* c : engine::world().findObjectsOfType<engine::Camera>())
    if (c->enabled()) return c;
  return nullptr;
}

// Emits a quad that shows the window [u0, u1] × [v0, v1] of a picture on the local rectangle
// [x0, x1] × [y0, y1], through `toScreen`. A window that leaves 0..1 repeats the picture, as a
// texture that wraps does: it is cut at the picture's edges into pieces that each lie in 0..1.
template <class ToScreen>
void emitWindow(int picture, Vec2 lo, Vec2 hi, Vec4 uv, Color color, const ToScreen& toScreen, std::vector<DrawQuad>& out) {
  // A window running backwards mirrors the picture: swap its ends and the rectangle's sides.
  if (uv.z < uv.x) {
    std::swap(uv.x, uv.z);
    std::swap(lo.x, hi.x);
  }
  if (uv.w < uv.y) {
    std::swap(uv.y, uv.w);
    std::swap(lo.y, hi.y);
  }
  const float du = uv.z - uv.x, dv = uv.w - uv.y;
  // An infinite or undefined window (a texture scale of 1/0, a sheet of no cells) draws nothing.
  if (!(du > 0) || !(dv > 0) || !std::isfinite(du) || !std::isfinite(dv)) return;
  auto put = [&](Vec2 a, Vec2 b, Vec4 window) {
    DrawQuad q;
    q.picture = picture;
    q.uv = window;
    q.color = color;
    q.corners = {toScreen(Vec2(a.x, a.y)), toScreen(Vec2(b.x, a.y)), toScreen(Vec2(b.x, b.y)), toScreen(Vec2(a.x, b.y))};
    out.push_back(q);
  };
  const float iu0 = std::floor(uv.x), iv0 = std::floor(uv.y);
  // Counted as floats first: a window far from the picture holds more tiles than an int does.
  const float spanU = std::ceil(uv.z) - iu0, spanV = std::ceil(uv.w) - iv0;
  if (picture < 0 || (spanU == 1 && spanV == 1)) {
    put(lo, hi, picture < 0 ? Vec4(0, 0, 1, 1) : Vec4(uv.x - iu0, uv.y - iv0, uv.z - iu0, uv.w - iv0));
    return;
  }
  if (spanU * spanV > static_cast<float>(kMaxTiles)) {
    put(lo, hi, Vec4(0, 0, 1, 1));
    return;
  }
  const int tilesU = static_cast<int>(spanU), tilesV = static_cast<int>(spanV);
  constexpr float kSliver = 1e-5f;
  for (int j = 0; j < tilesV; ++j) {
    const float t0 = iv0 + j, a0 = std::max(uv.y, t0), a1 = std::min(uv.w, t0 + 1);
    if (a1 - a0 < kSliver) continue;
    for (int i = 0; i < tilesU; ++i) {
      const float s0 = iu0 + i, b0 = std::max(uv.x, s0), b1 = std::min(uv.z, s0 + 1);
      if (b1 - b0 < kSliver) continue;
      const Vec2 pa(lo.x + (hi.x - lo.x) * (b0 - uv.x) / du, lo.y + (hi.y - lo.y) * (a0 - uv.y) / dv);
      const Vec2 pb(lo.x + (hi.x - lo.x) * (b1 - uv.x) / du, lo.y + (hi.y - lo.y) * (a1 - uv.y) / dv);
      put(pa, pb, Vec4(b0 - s0, a0 - t0, b1 - s0, a1 - t0));
    }
  }
}

class WorldCollector {
public:
  WorldCollector(PictureCatalog& pictures, const View& view, DrawList& list) : pictures_(pictures), view_(view), list_(list) {}

  void visit(engine::Object& o) {
    if (!o.activeInHierarchy() || o.isDestroyed()) return;
    for (const auto& c : o.components()) {
      engine::Component* p = c.get();
      if (p->isDestroyed()) continue;
      switch (drawnKindOf(p)) {
        case DrawnKind::Sprite:
          if (auto* s = engine::componentAs<engine::SpriteRenderer>(p); s->enabled()) sprite(o, *s);
          break;
        case DrawnKind::Mesh:
          if (auto* m = engine::componentAs<engine::MeshRenderer>(p); m->enabled()) mesh(o, *m);
          break;
        case DrawnKind::Particles:
          if (auto* e = engine::componentAs<engine::ParticleEffect>(p); e->enabled()) particles(*e);
          break;
        case DrawnKind::Light: light(o, *engine::componentAs<engine::Light>(p)); break;
        case DrawnKind::Unknown:
        case DrawnKind::Nothing: break;
      }
    }
    for (engine::Object* child : o.children()) visit(*child);
  }

  void finish() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const WorldEntry& a, const WorldEntry& b) {
      if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
      return a.depth > b.depth;
    });
    list_.world.reserve(quads_.size());
    for (const WorldEntry& e : entries_) {
      if (e.sortingOrder <= kBackdropSortingOrder && list_.backdrop == static_cast<int>(list_.world.size()))
        list_.backdrop += static_cast<int>(e.count);
      list_.world.insert(list_.world.end(), quads_.begin() + e.first, quads_.begin() + e.first + e.count);
    }
  }

private:
  // Adds a quad on the local rectangle [lo, hi] of an object with world matrix `m`.
  void add(const glm::mat4& m, int sortingOrder, int picture, Vec2 lo, Vec2 hi, Vec4 uv, Color color) {
    if (color.w <= 0) return;
    const glm::mat4 toView = view_.worldToView * m;
    // The object's origin gives one depth for the whole quad, so a tilted quad is sorted as a
    // unit.
    const glm::vec4 centre = toView * glm::vec4(0, 0, 0, 1);
    if (centre.z < 0) return;  // behind the camera
    WorldEntry e;
    e.sortingOrder = sortingOrder;
    e.depth = centre.z;
    e.first = quads_.size();
    auto toScreen = [&](Vec2 local) {
      const glm::vec4 v = toView * glm::vec4(local, 0.0f, 1.0f);
      return Vec2(view_.centre.x + v.x * view_.pixelsPerUnit, view_.centre.y - v.y * view_.pixelsPerUnit);
    };
    // A tiled picture may append many quads here; they share one entry and so stay together
    // through the sort. An empty window appends none and gets no entry.
    emitWindow(picture, lo, hi, uv, color, toScreen, quads_);
    e.count = quads_.size() - e.first;
    if (e.count) entries_.push_back(e);
  }

  void sprite(engine::Object& o, const engine::SpriteRenderer& s) {
    if (s.sprite.empty()) return;
    const int picture = pictures_.find(s.sprite);
    if (picture < 0) return;
    const Vec2 half = pictures_.size(picture) / (2.0f * kPixelsPerUnit);
    Vec2 lo = -half, hi = half;
    // Flipping swaps the rectangle's sides and leaves the texture window at 0 to 1.
    if (s.flipX) std::swap(lo.x, hi.x);
    if (s.flipY) std::swap(lo.y, hi.y);
    add(o.transform.localToWorldMatrix(), s.sortingOrder, picture, lo, hi, Vec4(0, 0, 1, 1), s.color);
  }

  void mesh(engine::Object& o, engine::MeshRenderer& r) {
    const engine::Material& m = *r.sharedMaterial();
    int picture = -1;
    if (!m.texture.empty() && (picture = pictures_.find(m.texture)) < 0) return;
    const Vec4 uv(m.mainTextureOffset.x, m.mainTextureOffset.y, m.mainTextureOffset.x + m.mainTextureScale.x,
                  m.mainTextureOffset.y + m.mainTextureScale.y);
    add(o.transform.localToWorldMatrix(), r.sortingOrder, picture, Vec2(-0.5f), Vec2(0.5f), uv, m.color);
  }

  void particles(const engine::ParticleEffect& e) {
    if (e.particles().empty()) return;
    int picture = -1;
    if (!e.sprite.empty() && (picture = pictures_.find(e.sprite)) < 0) return;
    const Vec2 half(e.size * 0.5f);
    for (const engine::Particle& p : e.particles())
      add(glm::translate(glm::mat4(1.0f), p.position), 0, picture, -half, half, Vec4(0, 0, 1, 1), e.colorOf(p));
  }

  void light(engine::Object& o, const engine::Light& l) {
    // Set before the tests below, so a level whose lights are all switched off is still darkened.
    list_.lit = true;
    if (!l.enabled() || l.intensity <= 0 || l.range <= 0) return;
    float depth = 0;
    const Vec2 centre = view_.toScreen(o.transform.position(), &depth);
    if (depth < 0) return;
    Color c = l.color * l.intensity;
    // The intensity scaled the alpha along with the colour; this undoes that.
    c.w = 1;
    list_.lights.push_back({centre, l.range * view_.pixelsPerUnit, c});
  }

  PictureCatalog& pictures_;
  const View& view_;
  DrawList& list_;
  std::vector<DrawQuad> quads_;
  std::vector<WorldEntry> entries_;
};

void collectUi(PictureCatalog& pictures, DrawList& list) {
  const float h = static_cast<float>(list.height);
  for (const engine::UiElement& e : engine::EventSystem::layout()) {
    if (!e.graphic || e.alpha <= 0) continue;
    Color c = e.graphic->color * e.graphic->tint;
    c.w *= e.alpha;
    if (c.w <= 0) continue;
    // Element space to screen pixels with y down.
    auto toScreen = [&](Vec2 p) {
      const glm::vec4 s = e.toScreen * glm::vec4(p, 0.0f, 1.0f);
      return Vec2(s.x, h - s.y);
    };
    const engine::Rect r = e.rect;
    if (auto* image = dynamic_cast<const engine::Image*>(e.graphic)) {
      int picture = -1;
      if (!image->sprite.empty() && (picture = pictures.find(image->sprite)) < 0) continue;
      const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
      if (fill <= 0 || r.width() <= 0 || r.height() <= 0) continue;
      std::vector<DrawQuad> quads;
      emitWindow(picture, r.min, Vec2(r.min.x + r.width() * fill, r.max().y), Vec4(0, 0, fill, 1), c, toScreen, quads);
      for (const DrawQuad& q : quads) list.ui.push_back({q, -1});
    } else if (auto* text = dynamic_cast<const engine::Text*>(e.graphic)) {
      if (text->text.empty() || text->fontSize <= 0) continue;
      DrawText t;
      t.text = text->text;
      t.font = text->font;
      t.alignment = text->alignment;
      t.color = c;
      t.origin = toScreen(r.min);
      t.xAxis = toScreen(r.min + Vec2(1, 0)) - t.origin;
      t.yAxis = toScreen(r.min + Vec2(0, 1)) - t.origin;
      t.size = r.size;
      t.pixelSize = static_cast<float>(text->fontSize) * glm::length(t.yAxis);
      if (t.pixelSize < 1) continue;
      // An outline: the same text in the outline colour, set off in eight directions beneath it,
      // so it reads on any background.
      if (text->outline.w > 0 && text->outlineWidth > 0) {
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const Vec2 step = glm::normalize(Vec2(static_cast<float>(dx), static_cast<float>(dy))) * text->outlineWidth;
            DrawText o = t;
            o.origin += t.xAxis * step.x + t.yAxis * step.y;
            o.color = text->outline;
            o.color.w *= c.w;
            list.ui.push_back({DrawQuad{}, static_cast<int>(list.texts.size())});
            list.texts.push_back(std::move(o));
          }
      }
      list.ui.push_back({DrawQuad{}, static_cast<int>(list.texts.size())});
      list.texts.push_back(std::move(t));
    }
  }
}

struct Hasher : DrawHasher {
  void quad(const DrawQuad& q) {
    value(q.picture);
    value(q.corners);
    value(q.uv);
    value(q.color);
  }
};

}  // namespace

uint64_t DrawList::hash() const {
  Hasher h;
  h.value(width);
  h.value(height);
  h.value(clearColor);
  for (const DrawQuad& q : world) h.quad(q);
  h.value(backdrop);
  h.value(lit);
  for (const DrawLight& l : lights) {
    h.value(l.center);
    h.value(l.radius);
    h.value(l.color);
  }
  for (const UiDraw& u : ui) {
    h.value(u.text);
    if (u.text < 0) h.quad(u.quad);
  }
  for (const DrawText& t : texts) {
    h.bytes(t.text.data(), t.text.size());
    h.value(t.text.size());
    h.bytes(t.font.data(), t.font.size());
    h.value(t.pixelSize);
    h.value(t.alignment);
    h.value(t.color);
    h.value(t.origin);
    h.value(t.xAxis);
    h.value(t.yAxis);
    h.value(t.size);
  }
  return h.h;
}

DrawList buildDrawList(PictureCatalog& pictures, int width, int height) {
  DrawList list;
  list.width = width;
  list.height = height;
  // Without a world or a screen area the list stays empty, with the default black background.
  if (!engine::World::exists() || width <= 0 || height <= 0) return list;
  if (engine::Camera* camera = levelCamera()) {
    View view;
    const engine::Transform& t = camera->transform();
    // The camera's scale is left out on purpose of the formula: position and rotation alone place
    // the view.
    view.worldToView = glm::inverse(glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()));
    // orthographicSize is half the visible height: 720 pixels at size 5 give 72 pixels per unit.
    // Width plays no part, so a wider screen shows more of the level at the sides. The lower bound
    // prevents a division by zero.
    view.pixelsPerUnit = static_cast<float>(height) / (2.0f * std::max(camera->orthographicSize, 1e-4f));
    view.centre = Vec2(width, height) * 0.5f;
    list.clearColor = camera->backgroundColor;
    list.clearColor.w = 1;
    WorldCollector collector(pictures, view, list);
    for (engine::Object* root : engine::world().roots()) collector.visit(*root);
    collector.finish();
  }
  collectUi(pictures, list);
  return list;
}

// When axisAligned comes back false the quad has to be drawn some other way, and the remaining
// fields are not to be relied on.
QuadPlacement placeQuad(const DrawQuad& q) {
  QuadPlacement p;
  const Vec2 eu = q.corners[1] - q.corners[0];  // along +u
  const Vec2 ev = q.corners[3] - q.corners[0];  // along +v
  const float lu = glm::length(eu), lv = glm::length(ev);
  if (lu < 1e-4f || lv < 1e-4f) return p;
  // Within a hundredth of a pixel of upright over the quad's whole length.
  constexpr float kSkew = 0.01f;
  const bool uAlongX = std::fabs(eu.y) <= kSkew && std::fabs(ev.x) <= kSkew;
  const bool uAlongY = std::fabs(eu.x) <= kSkew && std::fabs(ev.y) <= kSkew;
  if (!uAlongX && !uAlongY) return p;
  // The fourth corner must close the rectangle (an affine quad always does).
  if (glm::length(q.corners[2] - (q.corners[1] + ev)) > 0.05f) return p;
  p.axisAligned = true;
  auto sign = [](float v) { return v < 0 ? -1.0f : 1.0f; };
  // For a picture standing upright, eu is (100, 0) and ev (0, -50), giving right (1, 0) and down
  // (0, 1); mirrored left to right, right becomes (-1, 0). After a quarter turn u runs along the
  // screen's y instead.
  p.right = uAlongX ? Vec2(sign(eu.x), 0) : Vec2(0, sign(eu.y));
  p.down = uAlongX ? Vec2(0, -sign(ev.y)) : Vec2(-sign(ev.x), 0);
  float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
  // Corner 0 can be any corner of the screen rectangle after a turn or a mirroring, so the bounds
  // come from all four.
  for (const Vec2& c : q.corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  // Corners round to whole pixels the same way on every quad, so neighbours meet without seams.
  p.x = static_cast<int>(std::lround(x0));
  p.y = static_cast<int>(std::lround(y0));
  // The width is the distance between rounded edges, not a rounded width: 10.6 to 21.4 covers 11
  // to 21, 10 pixels, and a neighbour starting at 21.4 begins at 21. Rounding the width 10.8 to 11
  // would overlap it by a pixel.
  p.w = static_cast<int>(std::lround(x1)) - p.x;
  p.h = static_cast<int>(std::lround(y1)) - p.y;
  // A thin quad can round away: 10.1 to 10.4 has both edges at 10.
  if (p.w <= 0 || p.h <= 0) p.axisAligned = false;
  return p;
}

}  // namespace app
