/*
 * Turns the screen size into a canvas's scale, rectangle and matrix to pixels, and merges canvas
 * groups into one effect. The const accessors get their scale from scaleFor(), which writes its
 * last inputs and result to mutable members, so even a const call can change the canvas. Groups
 * are merged either one object at a time going down, with combine(), or from an object up through
 * its parents, with effectAt().
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace engine {

namespace {
// The names stand in the order of the enumerators, so a new mode needs its name at the same
// position.
constexpr const char* kScaleModeNames[] = {"ConstantPixelSize", "ScaleWithScreenSize"};
constexpr const char* kScreenMatchModeNames[] = {"MatchWidthOrHeight", "Expand"};
}

std::span<const char* const> enumNames(Canvas::ScaleMode) { return kScaleModeNames; }
std::span<const char* const> enumNames(Canvas::ScreenMatchMode) { return kScreenMatchModeNames; }

void Canvas::visitFields(FieldVisitor& v) {
  field(v, "scaleMode", scaleMode);
  field(v, "scaleFactor", scaleFactor);
  field(v, "referenceResolution", referenceResolution);
  field(v, "matchWidthOrHeight", matchWidthOrHeight);
  field(v, "screenMatchMode", screenMatchMode);
  field(v, "sortingOrder", sortingOrder);
}

void Canvas::awake() {
  // A canvas is what the event system serves; make sure one runs in this world.
  World::current().system<EventSystem>();
}

float Canvas::effectiveScale() const {
  return scaleFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

float Canvas::scaleFor(float w, float h) const {
  const ScaleInputs in{w, h, scaleFactor, matchWidthOrHeight, referenceResolution, scaleMode, screenMatchMode};
  // The bytes are compared, which works because the struct's floats and int-sized enums leave no
  // padding; a smaller field could add some. The initial width of -1 matches no real screen, so
  // the first call computes.
  if (std::memcmp(&in, &scaleInputs_, sizeof in) == 0) return scale_;
  float s = scaleFactor;
  if (scaleMode == ScaleMode::ScaleWithScreenSize) {
    if (referenceResolution.x > 0 && referenceResolution.y > 0 && w > 0 && h > 0) {
      // Blend in log space, so that matching halfway between width and height treats a screen
      // twice as wide and half as high as the reference like the reference itself.
      const float byWidth = w / referenceResolution.x, byHeight = h / referenceResolution.y;
      if (screenMatchMode == ScreenMatchMode::Expand) {
        s = std::min(byWidth, byHeight);
      } else {
        const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        const float logW = std::log2(byWidth), logH = std::log2(byHeight);
        // With a 1280x720 reference, a 2560x720 screen and m = 0.5, the ratios are 2 and 1, their
        // logarithms 1 and 0, the blend 0.5, and the scale about 1.414.
        s = std::exp2(logW + (logH - logW) * m);
      }
    }
  }
  scaleInputs_ = in;
  // The floor keeps the divisions by the scale in size() and frame() away from zero; a NaN fails
  // the comparison and ends up at the floor too.
  scale_ = s > 1e-6f ? s : 1e-6f;
  return scale_;
}

Vec2 Canvas::size() const {
  return Vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / effectiveScale();
}

Vec2 Canvas::pivot() const {
  auto* rt = getComponent<RectTransform>();
  return rt ? rt->pivot : Vec2(0.5f);
}

Rect Canvas::rect() const {
  glm::mat4 m;
  Rect r;
  frame(m, r);
  return r;
}

glm::mat4 Canvas::toScreen() const {
  glm::mat4 m;
  Rect r;
  frame(m, r);
  return m;
}

void Canvas::frame(glm::mat4& toScreen, Rect& rect) const {
  const Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  const float s = scaleFor(screen.x, screen.y);
  const Vec2 p = pivot();
  toScreen = glm::mat4(1.0f);
  toScreen[0].x = s;
  toScreen[1].y = s;
  // The canvas origin is its pivot: on a 1280x720 screen at scale 1 with pivot 0.5 it lands on
  // pixel (640, 360), and the rectangle starts at (-640, -360), which maps back to pixel (0, 0).
  toScreen[3] = glm::vec4(screen * p, 0.0f, 1.0f);
  const Vec2 size = screen / s;
  rect = Rect{-p * size, size};
}

// ---- groups ----

void CanvasGroup::visitFields(FieldVisitor& v) {
  field(v, "alpha", alpha);
  field(v, "interactable", interactable);
  field(v, "blocksRaycasts", blocksRaycasts);
  field(v, "ignoreParentGroups", ignoreParentGroups);
}

CanvasGroup::Effect CanvasGroup::combine(Effect e, const Object& object) {
  for (const auto& c : object.components()) {
    auto* g = componentAs<const CanvasGroup>(c.get());
    if (!g || !g->counts()) continue;
    e = g->addTo(g->ignoreParentGroups ? Effect{} : e);
  }
  return e;
}

CanvasGroup::Effect CanvasGroup::effectAt(const Object& object) {
  // Products and conjunctions do not depend on the order, so walk up, stopping after the first
  // object with a group that ignores its parents.
  Effect e;
  // An alpha of 0.5 here and 0.5 on a parent give 0.25.
  for (const Object* o = &object; o; o = o->parent()) {
    bool stops = false;
    for (const auto& c : o->components()) {
      auto* g = componentAs<const CanvasGroup>(c.get());
      if (!g || !g->counts()) continue;
      e = g->addTo(e);
      stops |= g->ignoreParentGroups;
    }
    if (stops) break;
  }
  return e;
}

}  // namespace engine
