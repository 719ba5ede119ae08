#include "engine/ui/event_system.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {

bool live(const Object& o) { return o.activeInHierarchy() && !o.isDestroyed(); }

void findCanvases(Object& o, std::vector<Canvas*>& out) {
  if (!live(o)) return;
  if (Canvas* c = o.getComponent<Canvas>()) {
    out.push_back(c);  // canvases below it belong to it
    return;
  }
  for (Object* child : o.children()) findCanvases(*child, out);
}

void layoutSubtree(Object& o, const Canvas& canvas, const glm::mat4& parentToScreen, const Rect& parentRect,
                   CanvasGroup::Effect group, bool isCanvas, std::vector<UiElement>& out) {
  // One pass over the components: failed casts are most of the cost of a layout.
  RectTransform* rt = nullptr;
  Graphic* graphic = nullptr;
  Button* button = nullptr;
  bool hasGroup = false;
  for (const auto& c : o.components()) {
    Component* p = c.get();
    if (p->isDestroyed()) continue;
    if (!rt && (rt = componentAs<RectTransform>(p))) continue;
    if (componentAs<CanvasGroup>(p)) {
      hasGroup = true;
    } else if (auto* g = componentAs<Graphic>(p)) {
      if (!graphic && g->enabled()) graphic = g;
    } else if (auto* b = componentAs<Button>(p)) {
      if (!button) button = b;
    }
  }
  UiElement e;
  e.object = &o;
  e.canvas = &canvas;
  e.graphic = graphic;
  if (isCanvas) {
    e.toScreen = canvas.toScreen();
    e.rect = canvas.rect();
  } else {
    if (rt) {
      rt->syncIn(parentRect);
      e.rect = rt->rectIn(parentRect);
    }
    e.toScreen = parentToScreen * o.transform.localMatrix();
  }
  if (hasGroup) group = CanvasGroup::combine(group, o);
  e.alpha = group.alpha;
  e.interactable = group.interactable;
  e.blocksRaycasts = group.blocksRaycasts;
  if (button && button->enabled()) button->refreshTint(group.interactable);
  out.push_back(e);
  const glm::mat4 toScreen = e.toScreen;
  const Rect rect = e.rect;
  for (Object* child : o.children())
    if (live(*child)) layoutSubtree(*child, canvas, toScreen, rect, group, false, out);
}

}  // namespace

std::vector<UiElement> EventSystem::layout() {
  std::vector<UiElement> out;
  if (!World::exists()) return out;
  out.reserve(64);
  std::vector<Canvas*> canvases;
  for (Object* root : World::current().roots()) findCanvases(*root, canvases);
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : canvases) {
    if (!c->enabled()) continue;
    Object& o = c->object();
    const CanvasGroup::Effect above = o.parent() ? CanvasGroup::effectAt(*o.parent()) : CanvasGroup::Effect{};
    layoutSubtree(o, *c, glm::mat4(1.0f), Rect{}, above, true, out);
  }
  return out;
}

Object* EventSystem::hitIn(const std::vector<UiElement>& elements, Vec2 screen) {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    const UiElement& e = *it;
    if (!e.graphic || !e.graphic->raycastTarget || !e.blocksRaycasts) continue;
    Vec2 local;
    if (screenToPlane(e.toScreen, screen, local) && e.rect.contains(local)) return e.object;
  }
  return nullptr;
}

Object* EventSystem::hitTest(Vec2 screen) { return hitIn(layout(), screen); }

Object* pointerHandlerFor(Object* hit) {
  for (Object* o = hit; o; o = o->parent())
    for (const auto& c : o->components())
      if (c->isActiveAndEnabled() && !c->isDestroyed() && componentAs<PointerHandler>(c.get())) return o;
  return nullptr;
}

void EventSystem::step() {
  elements_ = layout();
  const std::vector<Touch>& touches = Input::touches();
  if (!touches.empty()) {
    for (const Touch& t : touches) {
      process(pointers_[t.fingerId], t.fingerId, t.position, t.phase == TouchPhase::Began, t.phase == TouchPhase::Ended);
      if (t.phase == TouchPhase::Ended) pointers_.erase(t.fingerId);
    }
  } else {
    process(pointers_[-1], -1, Input::mousePosition(), Input::getMouseButtonDown(0), Input::getMouseButtonUp(0));
  }
  // A finger that vanished without ending (the backend was replaced) lets go without a click.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    const int id = it->first;
    const bool present = id == -1 || std::any_of(touches.begin(), touches.end(), [id](const Touch& t) { return t.fingerId == id; });
    if (present) {
      ++it;
      continue;
    }
    Pointer& p = it->second;
    if (p.pressed) {
      send(Kind::Up, p, id, p.position, Vec2(0.0f), nullptr);
      if (p.dragging) send(Kind::EndDrag, p, id, p.position, Vec2(0.0f), nullptr);
    }
    it = pointers_.erase(it);
  }
}

void EventSystem::process(Pointer& p, int id, Vec2 position, bool pressed, bool released) {
  const Vec2 delta = pressed ? Vec2(0.0f) : position - p.position;
  p.position = position;
  Object* hit = hitIn(elements_, position);
  if (pressed) {
    p.pressed = true;
    p.dragging = false;
    p.pressPosition = position;
    p.press = pointerHandlerFor(hit);
    send(Kind::Down, p, id, position, delta, hit);
  } else if (p.pressed && !released && delta != Vec2(0.0f) && p.press) {
    if (!p.dragging && glm::length(position - p.pressPosition) >= dragThreshold) {
      p.dragging = true;
      send(Kind::BeginDrag, p, id, position, delta, hit);
    }
    if (p.dragging) send(Kind::Drag, p, id, position, delta, hit);
  }
  if (released && p.pressed) {
    send(Kind::Up, p, id, position, delta, hit);
    if (p.press && pointerHandlerFor(hit) == p.press.get()) send(Kind::Click, p, id, position, delta, hit);
    if (p.dragging) send(Kind::EndDrag, p, id, position, delta, hit);
    p = Pointer{};
    p.position = position;
  }
}

void EventSystem::send(Kind kind, const Pointer& p, int id, Vec2 position, Vec2 delta, Object* hit) {
  Object* target = p.press.get();
  if (!target || !live(*target)) return;
  PointerEvent ev;
  ev.pointerId = id;
  ev.position = position;
  ev.delta = delta;
  ev.pressPosition = p.pressPosition;
  ev.hit = hit;
  ev.press = p.press;
  ev.dragging = p.dragging;
  // Handlers may add components; walk the ones there now.
  std::vector<Component*> handlers;
  for (const auto& c : target->components()) handlers.push_back(c.get());
  static constexpr const char* kNames[] = {"onPointerDown", "onPointerUp", "onPointerClick",
                                           "onBeginDrag",   "onDrag",      "onEndDrag"};
  for (Component* c : handlers) {
    if (!c->isActiveAndEnabled() || c->isDestroyed()) continue;
    auto* h = componentAs<PointerHandler>(c);
    if (!h) continue;
    try {
      switch (kind) {
        case Kind::Down: h->onPointerDown(ev); break;
        case Kind::Up: h->onPointerUp(ev); break;
        case Kind::Click: h->onPointerClick(ev); break;
        case Kind::BeginDrag: h->onBeginDrag(ev); break;
        case Kind::Drag: h->onDrag(ev); break;
        case Kind::EndDrag: h->onEndDrag(ev); break;
      }
    } catch (const std::exception& e) {
      Log::once(Log::Level::Error, c->type().name + "." + kNames[static_cast<int>(kind)] + " on " +
                                       target->path() + " threw: " + e.what());
    }
  }
}

}  // namespace engine
