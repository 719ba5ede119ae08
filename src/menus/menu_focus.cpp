#include "menus/menu_focus.h"

#include <algorithm>
#include <limits>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_backend.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"

namespace game {

namespace {

constexpr float kFrameMargin = 12.0f;  // canvas units the frame stands out around the element
constexpr float kFrameWidth = 4.0f;
constexpr float kFrameCorner = 16.0f;  // radius of the frame's rounded corners, canvas units
const engine::Color kFrameColor{1.0f, 0.85f, 0.3f, 1.0f};

template <class T>
std::vector<T*> componentsAs(const engine::Object& o) {
  std::vector<T*> r;
  for (const auto& c : o.components())
    if (!c->isDestroyed() && c->isActiveAndEnabled())
      if (T* t = engine::componentAs<T>(c.get())) r.push_back(t);
  return r;
}

// An enabled Focusable is enough, even beside a button that takes no input; without one, the
// button must be enabled and interactable.
bool isElement(const engine::Object& o) {
  if (!componentsAs<Focusable>(o).empty()) return true;
  const engine::Button* b = o.getComponent<engine::Button>();
  return b && b->isActiveAndEnabled() && b->isInteractable();
}

// Walks depth first, so a parent is listed before its children. Skipping an object skips its whole
// subtree, and `o` itself is not listed.
void collect(engine::Object& o, std::vector<engine::Object*>& out) {
  for (engine::Object* child : o.children()) {
    // A panel inside the panel is served on its own.
    if (!child->activeInHierarchy() || child->getComponent<FocusPanel>()) continue;
    if (isElement(*child)) out.push_back(child);
    collect(*child, out);
  }
}

// Whether `o` is one of the elements `collect` finds below `panel`: an element, active, reached
// from the panel through objects that hold no panel of their own.
bool isElementOf(const engine::Object& panel, const engine::Object* o) {
  if (!o || o == &panel || !o->activeInHierarchy()) return false;
  for (const engine::Object* p = o; p != &panel; p = p->parent())
    if (!p || p->getComponent<FocusPanel>()) return false;
  return isElement(*o);
}

// An element's rectangle on the screen.
struct Box {
  engine::Vec2 min, max, centre;
};

bool boxOf(engine::Object& o, Box& out) {
  auto* rect = o.getComponent<engine::RectTransform>();
  if (!rect) return false;
  const auto corners = rect->screenCorners();
  out.min = out.max = corners[0];
  for (const engine::Vec2& c : corners) {
    out.min = glm::min(out.min, c);
    out.max = glm::max(out.max, c);
  }
  out.centre = (out.min + out.max) * 0.5f;
  return true;
}

// The mean of the four corners is the centre of a rotated rectangle too. Without a RectTransform
// `out` stays untouched.
bool centreOf(engine::Object& o, engine::Vec2& out) {
  auto* rect = o.getComponent<engine::RectTransform>();
  if (!rect) return false;
  const auto corners = rect->screenCorners();
  out = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
  return true;
}

engine::PointerEvent eventAt(engine::Object& o) {
  engine::PointerEvent e;
  e.pointerId = -2;  // not a finger (0 and up) nor the mouse (-1)
  centreOf(o, e.position);
  e.pressPosition = e.position;
  e.hit = o;
  e.press = o;
  return e;
}

engine::Object& makeFrame(engine::Object& parent) {
  engine::World& w = engine::world();
  engine::Object& frame = w.createObject("FocusFrame", &parent);
  auto* rect = frame.addComponent<engine::RectTransform>();
  rect->anchorMin = engine::Vec2(0);
  rect->anchorMax = engine::Vec2(1);
  rect->sizeDelta = engine::Vec2(kFrameMargin);
  // Four edges and four rounded corners (white quarter rings in content/art, tinted), so the
  // element itself stays visible inside the frame.
  const struct {
    const char* name;
    engine::Vec2 min, max, pivot, size;
    const char* sprite;
  } parts[] = {
      {"Top", {0, 1}, {1, 1}, {0.5f, 1}, {-2 * kFrameCorner, kFrameWidth}, ""},
      {"Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {-2 * kFrameCorner, kFrameWidth}, ""},
      {"Left", {0, 0}, {0, 1}, {0, 0.5f}, {kFrameWidth, -2 * kFrameCorner}, ""},
      {"Right", {1, 0}, {1, 1}, {1, 0.5f}, {kFrameWidth, -2 * kFrameCorner}, ""},
      {"TopLeft", {0, 1}, {0, 1}, {0, 1}, {kFrameCorner, kFrameCorner}, "ui_focus_corner_tl"},
      {"TopRight", {1, 1}, {1, 1}, {1, 1}, {kFrameCorner, kFrameCorner}, "ui_focus_corner_tr"},
      {"BottomLeft", {0, 0}, {0, 0}, {0, 0}, {kFrameCorner, kFrameCorner}, "ui_focus_corner_bl"},
      {"BottomRight", {1, 0}, {1, 0}, {1, 0}, {kFrameCorner, kFrameCorner}, "ui_focus_corner_br"},
  };
  for (const auto& e : parts) {
    engine::Object& part = w.createObject(e.name, &frame);
    auto* r = part.addComponent<engine::RectTransform>();
    r->anchorMin = e.min;
    r->anchorMax = e.max;
    r->pivot = e.pivot;
    // Along a stretched edge the size is relative to the frame: -2 * 16 = -32 leaves 16 free at
    // each end, where the corner pieces go.
    r->sizeDelta = e.size;
    r->anchoredPosition = engine::Vec2(0);
    auto* image = part.addComponent<engine::Image>();
    image->sprite = e.sprite;
    image->color = kFrameColor;
    // The frame lies over the element as its child, so it must not catch the pointer meant for the
    // element.
    image->raycastTarget = false;
  }
  return frame;
}

}  // namespace

void FocusPanel::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "first", first);
  engine::field(v, "back", back);
}

void FocusPanel::awake() { engine::world().system<MenuFocus>().add(*this); }

void MenuFocus::add(FocusPanel& panel) { panels_.push_back(&panel); }

FocusPanel* MenuFocus::panelOnScreen() const {
  FocusPanel* best = nullptr;
  int bestOrder = std::numeric_limits<int>::min();
  for (const engine::Ref<FocusPanel>& ref : panels_) {
    FocusPanel* p = ref.get();
    if (!p || !p->isActiveAndEnabled()) continue;
    const engine::CanvasGroup::Effect effect = engine::CanvasGroup::effectAt(p->object());
    if (!effect.interactable || !effect.blocksRaycasts || effect.alpha <= 0.0f) continue;
    const engine::Canvas* canvas = engine::rootCanvasOf(p->object());
    const int order = canvas ? canvas->sortingOrder : 0;
    // Later panels are drawn over earlier ones of the same canvas order.
    if (order >= bestOrder) {
      best = p;
      bestOrder = order;
    }
  }
  return best;
}

std::vector<engine::Object*> MenuFocus::elementsOf(const FocusPanel& panel) {
  std::vector<engine::Object*> r;
  collect(panel.object(), r);
  return r;
}

void MenuFocus::focus(FocusPanel& panel, engine::Object* element) {
  if (panel.focused == element) return;
  // Blur hooks must run before focus hooks: LanguagePick::onBlur returns the selection to the
  // current language, then onFocus of the next button sets its own. The other way round, the new
  // selection would be lost.
  if (engine::Object* before = panel.focused.get())
    for (Focusable* f : componentsAs<Focusable>(*before)) f->onBlur();
  panel.focused = element;
  if (!element) return;
  for (Focusable* f : componentsAs<Focusable>(*element)) f->onFocus();
}

engine::Object* MenuFocus::nearest(const std::vector<engine::Object*>& elements, engine::Object& from, int dx, int dy) {
  Box a;
  if (!boxOf(from, a)) return nullptr;
  const bool across = dx != 0;  // a move along x: the beam is the source's extent in y
  const float dir = static_cast<float>(across ? dx : dy);
  engine::Object* best = nullptr;
  bool bestInBeam = false;
  float bestScore = std::numeric_limits<float>::max();
  for (engine::Object* e : elements) {
    Box b;
    if (e == &from || !boxOf(*e, b)) continue;
    // Only what lies beyond the source in the pressed direction: its centre past the source's,
    // and its far edge past the source's far edge.
    const float centreAlong = ((across ? b.centre.x : b.centre.y) - (across ? a.centre.x : a.centre.y)) * dir;
    const float farA = dir > 0 ? (across ? a.max.x : a.max.y) : -(across ? a.min.x : a.min.y);
    const float farB = dir > 0 ? (across ? b.max.x : b.max.y) : -(across ? b.min.x : b.min.y);
    if (centreAlong <= 0.5f || farB <= farA) continue;
    // The gap between the facing edges, and how far off the line of the move its centre lies.
    const float nearB = dir > 0 ? (across ? b.min.x : b.min.y) : -(across ? b.max.x : b.max.y);
    const float major = std::max(0.0f, nearB - farA);
    const float minor = std::abs(across ? b.centre.y - a.centre.y : b.centre.x - a.centre.x);
    // Elements that overlap the source across the move (in its beam) come before any off to
    // the side, so a row's neighbour wins over a nearer element on another row.
    const bool inBeam = across ? (b.min.y < a.max.y && b.max.y > a.min.y) : (b.min.x < a.max.x && b.max.x > a.min.x);
    const float score = 13.0f * major * major + minor * minor;
    if ((inBeam && !bestInBeam) || (inBeam == bestInBeam && score < bestScore)) {
      best = e;
      bestInBeam = inBeam;
      bestScore = score;
    }
  }
  return best;
}

bool MenuFocus::move(int dx, int dy) {
  FocusPanel* panel = panelOnScreen();
  if (!panel) return false;
  engine::Object* from = panel->focused.get();
  if (!from) return false;
  engine::Object* best = nearest(elementsOf(*panel), *from, dx, dy);
  if (!best) return false;
  focus(*panel, best);
  // Elements with focus hooks of their own give their own feedback (the world strip's move sound).
  if (componentsAs<Focusable>(*best).empty())
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(SoundList::sound_move);
  return true;
}

void MenuFocus::press(engine::Object& element, bool asSubmit) {
  // "Cancel" comes with `asSubmit` false and skips these hooks. The first hook that returns true
  // ends the press, with no pointer events and no click.
  if (asSubmit)
    for (Focusable* f : componentsAs<Focusable>(element))
      if (f->onSubmit()) return;
  // `pressed_` holds one element, so one still held down gets its release before a new one takes
  // its place; otherwise its onPointerUp would never come.
  if (engine::Object* before = pressed_.get())
    for (engine::PointerHandler* h : componentsAs<engine::PointerHandler>(*before)) h->onPointerUp(eventAt(*before));
  const engine::PointerEvent e = eventAt(element);
  for (engine::PointerHandler* h : componentsAs<engine::PointerHandler>(element)) h->onPointerDown(e);
  pressed_ = element;
  releaseIn_ = kPressFrames;
  // The button's own checks apply: one that does not take input does nothing.
  if (engine::Button* b = element.getComponent<engine::Button>()) b->onPointerClick(e);
}

int MenuFocus::heldDirection(int& dx, int& dy) const {
  using engine::Input::getAxisRaw;
  using engine::Input::getKey;
  float h = getAxisRaw(engine::InputAxis::Horizontal), v = getAxisRaw(engine::InputAxis::Vertical);
  if (padOnly) {
    // The named axes also follow the letter keys (A, D, W, S), which a text entry types: only
    // the stick's own values count.
    const engine::InputFrame& frame = engine::world().system<engine::InputSystem>().lastFrame();
    h = frame.axes[static_cast<size_t>(engine::InputAxis::Horizontal)];
    v = frame.axes[static_cast<size_t>(engine::InputAxis::Vertical)];
  }
  const int right = getKey(engine::Key::Right) || h > kStickThreshold;
  const int left = getKey(engine::Key::Left) || h < -kStickThreshold;
  const int up = getKey(engine::Key::Up) || v > kStickThreshold;
  const int down = getKey(engine::Key::Down) || v < -kStickThreshold;
  dx = right - left;
  dy = up - down;
  // One axis at a time: across first.
  if (dx != 0) dy = 0;
  return dx != 0 || dy != 0;
}

bool MenuFocus::padButtonDown(engine::InputButton button) const {
  const size_t i = button == engine::InputButton::Submit ? 0 : 1;
  return padNow_[i] && !padWas_[i];
}

void MenuFocus::step() {
  {
    const engine::InputFrame& frame = engine::world().system<engine::InputSystem>().lastFrame();
    padWas_[0] = padNow_[0];
    padWas_[1] = padNow_[1];
    padNow_[0] = frame.buttons[static_cast<size_t>(engine::InputButton::Submit)];
    padNow_[1] = frame.buttons[static_cast<size_t>(engine::InputButton::Cancel)];
  }
  if (engine::Object* down = pressed_.get(); down && --releaseIn_ <= 0) {
    for (engine::PointerHandler* h : componentsAs<engine::PointerHandler>(*down)) h->onPointerUp(eventAt(*down));
    pressed_ = {};
  }
  std::erase_if(panels_, [](const engine::Ref<FocusPanel>& p) { return !p; });

  int dx = 0, dy = 0;
  const bool held = heldDirection(dx, dy);
  const bool fresh = dx != lastDx_ || dy != lastDy_;
  lastDx_ = dx;
  lastDy_ = dy;

  FocusPanel* panel = panelOnScreen();
  if (!panel) {
    showFrame(nullptr);
    return;
  }
  // Whether anything happened that could change the panel on screen; a still menu looks once.
  bool acted = false;
  // The panel's elements are collected only when the focus must be placed; a focus that stands
  // on one of them is checked by walking up from it.
  std::vector<engine::Object*> elements;
  bool collected = false;
  if (!isElementOf(panel->object(), panel->focused.get())) {
    elements = elementsOf(*panel);
    collected = true;
    engine::Object* initial = nullptr;
    for (engine::Object* e : elements)
      for (Focusable* f : componentsAs<Focusable>(*e))
        if (!initial && f->wantsFirstFocus()) initial = e;
    if (!initial && panel->first && std::find(elements.begin(), elements.end(), panel->first.get()) != elements.end())
      initial = panel->first.get();
    if (!initial && !elements.empty()) initial = elements.front();
    panel->focused = {};
    focus(*panel, initial);
    acted = true;
  }

  // A press of the mouse on an element moves the focus there, so the frame never stays on a
  // control other than the one the player just used. The elements are those of before the
  // focus was placed (collected then), or, when nothing was placed, those of now.
  if (engine::Input::getMouseButtonDown(0))
    for (engine::Object* hit = engine::EventSystem::hitTest(engine::Input::mousePosition()); hit; hit = hit->parent())
      if (collected ? std::find(elements.begin(), elements.end(), hit) != elements.end() : isElementOf(panel->object(), hit)) {
        focus(*panel, hit);
        acted = true;
        break;
      }

  if (!suspended) {
    if (held) {
      if (fresh) {
        move(dx, dy);
        repeatIn_ = kRepeatDelay;
        acted = true;
      } else if ((repeatIn_ -= engine::Time::unscaledDeltaTime()) <= 0.0f) {
        move(dx, dy);
        repeatIn_ = kRepeatInterval;
        acted = true;
      }
    }
    auto down = [this](engine::InputButton b) { return padOnly ? padButtonDown(b) : engine::Input::getButtonDown(b); };
    if (down(engine::InputButton::Submit)) {
      if (engine::Object* f = panel->focused.get()) {
        press(*f, true);
        acted = true;
      }
    } else if (down(engine::InputButton::Cancel)) {
      if (engine::Object* b = panel->back.get(); b && b->activeInHierarchy()) {
        press(*b, false);
        acted = true;
      }
    }
  }
  // A press may have started a hand-over or a load: show the frame where the focus is now.
  if (acted) panel = panelOnScreen();
  showFrame(panel ? panel->focused.get() : nullptr);
}

// One frame is made on first need and then moved from element to element; with nothing to mark it
// is only hidden.
void MenuFocus::showFrame(engine::Object* element) {
  engine::Object* frame = frame_.get();
  if (!element) {
    if (frame) frame->setActive(false);
    return;
  }
  if (!frame) {
    frame = &makeFrame(*element);
    frame_ = frame;
  } else if (frame->parent() != element) {
    frame->transform.setParent(element, false);
  }
  frame->setActive(true);
}

}  // namespace game
