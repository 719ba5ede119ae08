/*
 * Lays out the canvases of the current world as a flat list of elements and turns touches or the
 * mouse into calls on pointer handlers. UiLayout::update() rebuilds its node lists when they are
 * stale, then pass() refreshes the elements, which hitIn() searches from front to back.
 * EventSystem::step() updates the layout first, process() then keeps the press and drag state of
 * each pointer, and send() calls the handlers on the object that took the press. Nodes, elements
 * and group states refer to each other by index, so they are rebuilt together.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cstring>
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

// Collects the outermost canvases below an object. The walk ends at a canvas and at an object that
// is not live, so a nested canvas gets no entry of its own.
void findCanvases(Object& o, std::vector<Canvas*>& out) {
  if (!live(o)) return;
  if (Canvas* c = o.getComponent<Canvas>()) {
    out.push_back(c);  // canvases below it belong to it
    return;
  }
  for (Object* child : o.children()) findCanvases(*child, out);
}

// Comparing bytes lets a NaN equal itself, so it does not force new work in each pass; 0 and -0
// differ, which costs no more than a recomputation. T must have no padding.
template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// ---- layout ----

bool UiLayout::stale() const {
  // The order matters: the version is read through world_ only once it is known to be the current
  // world, and the stored canvas pointers below are read only once the version matches.
  if (!world_ || world_ != &World::current() || version_ != world_->structureVersion()) return true;
  for (const CanvasEntry& c : canvases_)
    if (c.canvas->sortingOrder != c.sortingOrder || c.canvas->enabled() != c.enabled) return true;
  return false;
}

void UiLayout::rebuild() {
  world_ = &World::current();
  version_ = world_->structureVersion();
  std::vector<Canvas*> found;
  for (Object* root : world_->roots()) findCanvases(*root, found);
  // A stable sort keeps canvases of equal order as the walk over the roots found them, which is
  // the promised order for ties.
  std::stable_sort(found.begin(), found.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  canvases_.clear();
  nodes_.clear();
  groups_.clear();
  graphics_.clear();
  graphicNodes_.clear();
  buttonNodes_.clear();
  for (Canvas* c : found) {
    // A disabled canvas is listed without nodes, so that stale() notices when it is enabled.
    canvases_.push_back({c, c->sortingOrder, c->enabled()});
    if (c->enabled()) addSubtree(c->object(), -1);
  }
  elements_.assign(nodes_.size(), UiElement{});
  groupStates_.assign(groups_.size(), GroupState{});
}

// Appends the object and then its live children, depth first. A parent thus has a lower index than
// its children, which gives the drawing order and lets pass() work in one forward loop. The
// object's groups and graphics are gathered before any child's, so each node owns one unbroken
// range in groups_ and graphics_.
void UiLayout::addSubtree(Object& o, int parent) {
  Node n;
  n.object = &o;
  n.parent = parent;
  n.firstGroup = static_cast<uint32_t>(groups_.size());
  n.firstGraphic = static_cast<uint32_t>(graphics_.size());
  // The first RectTransform is the layout rectangle; any other component counts as the first
  // of group, graphic or button that it is. Groups are kept in component order, the order in
  // which CanvasGroup::combine applies them.
  for (const auto& c : o.components()) {
    Component* p = c.get();
    if (p->isDestroyed()) continue;
    // When the cast fails, rt stays null and the component goes on to the tests below.
    if (!n.rt && (n.rt = componentAs<RectTransform>(p))) continue;
    if (auto* group = componentAs<CanvasGroup>(p)) {
      groups_.push_back(group);
    } else if (auto* g = componentAs<Graphic>(p)) {
      graphics_.push_back(g);
    } else if (auto* b = componentAs<Button>(p)) {
      if (!n.button) n.button = b;
    }
  }
  n.groupCount = static_cast<uint32_t>(groups_.size()) - n.firstGroup;
  n.graphicCount = static_cast<uint32_t>(graphics_.size()) - n.firstGraphic;
  const int self = static_cast<int>(nodes_.size());
  if (n.graphicCount > 0) graphicNodes_.push_back(static_cast<uint32_t>(self));
  if (n.button) buttonNodes_.push_back(static_cast<uint32_t>(self));
  nodes_.push_back(n);
  // Children get the parent's index, not a pointer, because nodes_ may reallocate as it grows.
  for (Object* child : o.children())
    if (live(*child)) addSubtree(*child, self);
}

CanvasGroup::Effect UiLayout::combineGroups(CanvasGroup::Effect e, const Node& n) const {
  // CanvasGroup::combine over the groups found at the last rebuild (the component list cannot
  // have changed since without a new structure version).
  for (uint32_t k = 0; k < n.groupCount; ++k) {
    const CanvasGroup& g = *groups_[n.firstGroup + k];
    if (g.counts()) e = g.addTo(g.ignoreParentGroups ? CanvasGroup::Effect{} : e);
  }
  return e;
}

namespace {

bool sameEffect(const CanvasGroup::Effect& a, const CanvasGroup::Effect& b) {
  return sameBits(a.alpha, b.alpha) && a.interactable == b.interactable && a.blocksRaycasts == b.blocksRaycasts;
}

}  // namespace

UiLayout::GroupState UiLayout::stateOf(const CanvasGroup& g) {
  GroupState s;
  std::memcpy(&s.alphaBits, &g.alpha, sizeof s.alphaBits);
  // One bit per switch: an enabled, live, interactable, blocking group that heeds its parents
  // gives 1 + 4 + 8 = 13. A switch that changes the effect needs a bit here, or pass() misses its
  // change.
  s.flags = static_cast<uint8_t>(g.enabled() | g.isDestroyed() << 1 | g.interactable << 2 | g.blocksRaycasts << 3 |
                                 g.ignoreParentGroups << 4);
  return s;
}

// Refreshes the elements in stages: geometry, group effects, graphics, then button tints. The
// tints come last because they use the effects. With `fresh` set the stored inputs count for
// nothing and all is worked out anew, as is needed right after rebuild().
void UiLayout::pass(bool fresh) {
  Node* const nodes = nodes_.data();
  UiElement* const elements = elements_.data();
  const size_t count = nodes_.size();

  // Where everything is, top-down: canvases from the screen, elements from their parents.
  bool effectsChanged = fresh;
  size_t canvasIndex = 0;
  const Canvas* canvas = nullptr;
  for (size_t i = 0; i < count; ++i) {
    Node& n = nodes[i];
    UiElement& e = elements[i];
    Object& o = *n.object;
    // Canvas nodes come in the order of canvases_, but disabled entries have no node, so those are
    // stepped over to stay in line.
    if (n.parent < 0) {
      while (!canvases_[canvasIndex].enabled) ++canvasIndex;
      canvas = canvases_[canvasIndex++].canvas;
      glm::mat4 toScreen;
      Rect rect;
      canvas->frame(toScreen, rect);
      n.screenChanged = fresh || !sameBits(toScreen, e.toScreen);
      n.rectChanged = fresh || !sameBits(rect, e.rect);
      e.toScreen = toScreen;
      e.rect = rect;
      // Objects above a canvas have no node, and their groups are not in groups_, so their effect
      // is read from the hierarchy in each pass.
      const CanvasGroup::Effect above = o.parent() ? CanvasGroup::effectAt(*o.parent()) : CanvasGroup::Effect{};
      if (fresh || !sameEffect(above, n.above)) {
        n.above = above;
        effectsChanged = true;
      }
    } else {
      const Node& parent = nodes[n.parent];
      const UiElement& pe = elements[n.parent];
      n.rectChanged = false;
      if (n.rt) {
        // The rectangle follows the anchors, pivot and size and the parent's rectangle; a
        // position moved on either side (local or anchored) since the last sync unsettles it.
        // Without a RectTransform the rectangle stays empty, so only these can change it.
        RectTransform& rt = *n.rt;
        RectInputs& in = n.rect;
        if (fresh || parent.rectChanged || !sameBits(rt.anchorMin, in.anchorMin) ||
            !sameBits(rt.anchorMax, in.anchorMax) || !sameBits(rt.pivot, in.pivot) ||
            !sameBits(rt.sizeDelta, in.sizeDelta) || !rt.settled()) {
          // A change in the parent's rectangle alone leads here as well, since anchors depend on
          // it. If the result has the same bits as before, rectChanged stays false and the
          // children are spared.
          rt.syncIn(pe.rect);
          const Rect rect = rt.rectIn(pe.rect);
          n.rectChanged = fresh || !sameBits(rect, e.rect);
          e.rect = rect;
          in = RectInputs{rt.anchorMin, rt.anchorMax, rt.pivot, rt.sizeDelta};
        }
      }
      // The transform is compared after the rectangle step, so a local position changed by
      // syncIn() reaches the matrix in this same pass.
      const Transform& t = o.transform;
      n.screenChanged = fresh || parent.screenChanged || !sameBits(t.localPosition, n.trs.position) ||
                        !sameBits(t.localRotation, n.trs.rotation) || !sameBits(t.localScale, n.trs.scale);
      if (n.screenChanged) {
        // The parent's matrix is already final here. screenChanged then carries the change on to
        // the children, even when their own transforms stood still.
        e.toScreen = pe.toScreen * t.localMatrix();
        n.trs = Trs{t.localPosition, t.localRotation, t.localScale};
      }
    }
    if (fresh) {
      e.object = &o;
      e.canvas = canvas;
    }
  }

  // What the canvas groups make of it: worked out again only when a group, or what lies above
  // a canvas, changed.
  for (size_t k = 0; k < groups_.size(); ++k) {
    const GroupState now = stateOf(*groups_[k]);
    if (fresh || now.alphaBits != groupStates_[k].alphaBits || now.flags != groupStates_[k].flags) {
      groupStates_[k] = now;
      effectsChanged = true;
    }
  }
  if (effectsChanged) {
    for (size_t i = 0; i < count; ++i) {
      Node& n = nodes[i];
      // Parents come first, so their effect is ready: a parent at alpha 0.5 with a group of alpha
      // 0.5 here gives 0.25.
      CanvasGroup::Effect group = n.parent < 0 ? n.above : nodes[n.parent].effect;
      if (n.groupCount > 0) group = combineGroups(group, n);
      n.effect = group;
      UiElement& e = elements[i];
      e.alpha = group.alpha;
      e.interactable = group.interactable;
      e.blocksRaycasts = group.blocksRaycasts;
    }
  }

  // The graphic each element draws with: its first enabled one (looked for again only when some
  // component was enabled or disabled).
  if (fresh || world_->liveChanges() != liveChanges_) {
    liveChanges_ = world_->liveChanges();
    for (const uint32_t i : graphicNodes_) {
      const Node& n = nodes[i];
      Graphic* first = nullptr;
      for (uint32_t g = 0; g < n.graphicCount && !first; ++g)
        if (Graphic* graphic = graphics_[n.firstGraphic + g]; graphic->enabled()) first = graphic;
      // Null when all the object's graphics are disabled, which makes hitIn() pass over the
      // element.
      elements[i].graphic = first;
    }
  }

  // Button tints, every pass: other code may have set the colour in between.
  for (const uint32_t i : buttonNodes_) {
    const Node& n = nodes[i];
    if (n.button->enabled()) n.button->refreshTint(n.effect.interactable);
  }
}

const std::vector<UiElement>& UiLayout::update() {
  // Asked before rebuild(), which itself brings the stored state up to date; pass() still has to
  // know that the nodes are new.
  const bool fresh = stale();
  if (fresh) rebuild();
  pass(fresh);
  return elements_;
}

const std::vector<UiElement>& EventSystem::layout() {
  static const std::vector<UiElement> none;
  if (!World::exists()) return none;
  return World::current().system<EventSystem>().layout_.update();
}

Object* EventSystem::hitIn(const std::vector<UiElement>& elements, Vec2 screen) {
  // Elements are in drawing order, back to front, so the first match from the end is the topmost.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    const UiElement& e = *it;
    if (!e.graphic || !e.graphic->raycastTarget || !e.blocksRaycasts) continue;
    Vec2 local;
    if (screenToPlane(e.toScreen, screen, local) && e.rect.contains(local)) return e.object;
  }
  return nullptr;
}

Object* EventSystem::hitTest(Vec2 screen) { return hitIn(layout(), screen); }

// Besides choosing who takes a press, this decides clicks: a press on one child of a button and a
// release over another both lead to the button, and so count as a click, unless a child has a
// handler of its own.
Object* pointerHandlerFor(Object* hit) {
  for (Object* o = hit; o; o = o->parent())
    for (const auto& c : o->components())
      if (c->isActiveAndEnabled() && !c->isDestroyed() && componentAs<PointerHandler>(c.get())) return o;
  return nullptr;
}

void EventSystem::step() {
  // Must precede process(), which hit-tests against the stored elements without updating them.
  layout_.update();
  const std::vector<Touch>& touches = Input::touches();
  if (!touches.empty()) {
    for (const Touch& t : touches) {
      process(pointers_[t.fingerId], t.fingerId, t.position, t.phase == TouchPhase::Began, t.phase == TouchPhase::Ended);
      // Forgotten after its release, so that a later touch with the same finger id starts from a
      // clean state.
      if (t.phase == TouchPhase::Ended) pointers_.erase(t.fingerId);
    }
  } else {
    process(pointers_[-1], -1, Input::mousePosition(), Input::getMouseButtonDown(0), Input::getMouseButtonUp(0));
  }
  // A finger that vanished without ending (the backend was replaced) lets go without a click.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    const int id = it->first;
    // The mouse never appears among the touches, so its entry is kept in frames where fingers are
    // served.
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
  // A press has no movement: a new pointer's stored position is still (0, 0), and the difference
  // would be a jump across the screen.
  const Vec2 delta = pressed ? Vec2(0.0f) : position - p.position;
  p.position = position;
  // What lies under the pointer matters only to a press, a drag and a release: a pointer that
  // merely rests or moves unpressed is not hit-tested.
  const bool drags = !pressed && p.pressed && !released && delta != Vec2(0.0f) && p.press;
  Object* hit = pressed || drags || (released && p.pressed) ? hitIn(layout_.elements(), position) : nullptr;
  if (pressed) {
    p.pressed = true;
    p.dragging = false;
    p.pressPosition = position;
    // May be null when nothing takes the press. The pointer still counts as pressed, but send()
    // then has no target, and sliding onto a button later does not press it.
    p.press = pointerHandlerFor(hit);
    send(Kind::Down, p, id, position, delta, hit);
  } else if (p.pressed && !released && delta != Vec2(0.0f) && p.press) {
    // The distance is measured from the press, not per frame. With a threshold of 10, two moves of
    // 6 pixels the same way start the drag on the second, at 12, and its Drag event carries a
    // delta of 6. Coming back within the threshold does not end the drag.
    if (!p.dragging && glm::length(position - p.pressPosition) >= dragThreshold) {
      p.dragging = true;
      send(Kind::BeginDrag, p, id, position, delta, hit);
    }
    if (p.dragging) send(Kind::Drag, p, id, position, delta, hit);
  }
  // Not an else branch: a press and release in the same frame give Down, Up and Click at once.
  if (released && p.pressed) {
    send(Kind::Up, p, id, position, delta, hit);
    // The press is tested first, since two nulls would compare equal. The handler is looked up
    // after Up was delivered, so one that was disabled by it gets no click.
    if (p.press && pointerHandlerFor(hit) == p.press.get()) send(Kind::Click, p, id, position, delta, hit);
    if (p.dragging) send(Kind::EndDrag, p, id, position, delta, hit);
    // The position outlives the reset, so the next frame's delta is measured from here.
    p = Pointer{};
    p.position = position;
  }
}

void EventSystem::send(Kind kind, const Pointer& p, int id, Vec2 position, Vec2 delta, Object* hit) {
  Object* target = p.press.get();
  // Looked up again for each event, because an earlier handler may have destroyed or deactivated
  // the object between, say, Up and Click.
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
  // Indexed by Kind, so the names must keep the order of its enumerators.
  static constexpr const char* kNames[] = {"onPointerDown", "onPointerUp", "onPointerClick",
                                           "onBeginDrag",   "onDrag",      "onEndDrag"};
  for (Component* c : handlers) {
    // Checked just before each call, as a handler earlier in the list may have disabled or
    // destroyed this one.
    if (!c->isActiveAndEnabled() || c->isDestroyed()) continue;
    auto* h = componentAs<PointerHandler>(c);
    if (!h) continue;
    // A standard exception from one handler is logged, and the remaining handlers still get the
    // event.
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
