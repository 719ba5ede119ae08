/*
 * Turns anchors, pivots and sizes into rectangles, local positions and screen matrices. rectIn and
 * syncIn do one layout step from a parent rectangle already known; rect and sync first find that
 * rectangle through parentRect, which climbs by recursion to the root canvas. localToScreen runs
 * the same steps from the canvas down and multiplies the local matrices on the way. The point
 * tests invert its result with screenToPlane.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace engine {

void RectTransform::visitFields(FieldVisitor& v) {
  field(v, "anchorMin", anchorMin);
  field(v, "anchorMax", anchorMax);
  field(v, "pivot", pivot);
  field(v, "anchoredPosition", anchoredPosition);
  field(v, "sizeDelta", sizeDelta);
}

Canvas* rootCanvasOf(const Object& object) {
  Canvas* found = nullptr;
  for (const Object* o = &object; o; o = o->parent())
    if (Canvas* c = o->getComponent<Canvas>()) found = c;
  return found;
}

namespace {
// A canvas nested under another one is not a root, so its object is laid out like an ordinary
// element.
bool isRootCanvas(const Object& o) {
  Canvas* c = rootCanvasOf(o);
  return c && &c->object() == &o;
}
}  // namespace

Rect RectTransform::rectIn(const Rect& parent) const {
  Rect r;
  // A parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of -20 give 400 - 20 = 380; a
  // pivot of 0.5 then puts the left edge at -190.
  r.size = parent.size * (anchorMax - anchorMin) + sizeDelta;
  r.min = -pivot * r.size;
  return r;
}

void RectTransform::syncIn(const Rect& parent) {
  // The anchor point in the parent's space: the anchors' box at the pivot's fraction.
  const Vec2 anchorBoxMin = parent.min + parent.size * anchorMin;
  const Vec2 anchorBoxSize = parent.size * (anchorMax - anchorMin);
  const Vec2 reference = anchorBoxMin + anchorBoxSize * pivot;
  Vec3& local = transform().localPosition;
  // The local position is taken over only if the anchored one is unchanged since the last sync:
  // with the reference at 100, a local x set to 130 gives an anchored x of 30. Before the first
  // sync the stored values are NaN, which equals nothing, so the anchored position is kept.
  if (anchoredPosition == syncedAnchored_ && Vec2(local) != syncedLocal_) anchoredPosition = Vec2(local) - reference;
  local.x = reference.x + anchoredPosition.x;
  local.y = reference.y + anchoredPosition.y;
  syncedLocal_ = Vec2(local);
  syncedAnchored_ = anchoredPosition;
}

Rect RectTransform::parentRect() {
  const Object* p = object().parent();
  if (!p) return {};
  if (isRootCanvas(*p)) return rootCanvasOf(*p)->rect();
  if (auto* rt = p->getComponent<RectTransform>()) return rt->rect();
  return {};
}

Rect RectTransform::rect() {
  if (isRootCanvas(object())) return rootCanvasOf(object())->rect();
  return rectIn(parentRect());
}

void RectTransform::sync() {
  if (!isRootCanvas(object())) syncIn(parentRect());
}

glm::mat4 RectTransform::localToScreen() {
  // Collect the chain up to the canvas, then lay it out top-down.
  std::vector<Object*> chain;
  Canvas* canvas = nullptr;
  for (Object* o = &object(); o; o = o->parent()) {
    // The canvas stays out of the chain: its toScreen() starts the product in place of a local
    // matrix.
    if (isRootCanvas(*o)) {
      canvas = o->getComponent<Canvas>();
      break;
    }
    chain.push_back(o);
  }
  glm::mat4 m = canvas ? canvas->toScreen() : glm::mat4(1.0f);
  Rect parent = canvas ? canvas->rect() : Rect{};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Object& o = **it;
    if (auto* rt = o.getComponent<RectTransform>()) {
      // Comes before `parent` is replaced, since it needs the parent's rectangle and not its own,
      // and before localMatrix() below, since it writes the local position.
      rt->syncIn(parent);
      parent = rt->rectIn(parent);
    } else {
      // Matches parentRect(): below an object without a layout rectangle, the anchors add nothing
      // and the size is sizeDelta alone.
      parent = {};
    }
    m = m * o.transform.localMatrix();
  }
  return m;
}

std::array<Vec2, 4> RectTransform::screenCorners() {
  const glm::mat4 m = localToScreen();
  const Rect r = rect();
  const Vec2 corners[4] = {r.min, {r.min.x, r.max().y}, r.max(), {r.max().x, r.min.y}};
  std::array<Vec2, 4> out;
  for (int i = 0; i < 4; ++i) out[i] = Vec2(m * glm::vec4(corners[i], 0.0f, 1.0f));
  return out;
}

bool screenToPlane(const glm::mat4& m, Vec2 screen, Vec2& local) {
  // The xy plane at z = 0 maps to the screen through the x and y columns and the translation.
  const float a = m[0].x, b = m[1].x, c = m[0].y, d = m[1].y;
  const float det = a * d - b * c;
  // A scale of 0 along x or y ends here, before the division, and leaves `local` unwritten.
  if (std::fabs(det) < 1e-12f) return false;
  const Vec2 p = screen - Vec2(m[3].x, m[3].y);
  // The inverse of the 2x2 part: with a = d = 2, b = c = 0 and p = (10, 4), det is 4 and the
  // result (5, 2).
  local = Vec2((d * p.x - b * p.y) / det, (-c * p.x + a * p.y) / det);
  return true;
}

bool RectTransform::screenToLocal(Vec2 screen, Vec2& local) { return screenToPlane(localToScreen(), screen, local); }

bool RectTransform::containsScreenPoint(Vec2 screen) {
  Vec2 local;
  return screenToLocal(screen, local) && rect().contains(local);
}

}  // namespace engine
