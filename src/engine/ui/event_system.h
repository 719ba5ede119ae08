#pragma once
// The UI event system: turns the touches and the mouse of `Input` into pointer events on user
// interface elements, in the Pointer phase of the frame (after Input, before the updates).
//
// Hit test: the topmost graphic under the pointer that is a raycast target, in drawing order
// (canvases by sorting order, ties in the order of World::roots(); within a canvas depth first,
// children over their parent, later siblings over earlier ones). Elements below a canvas group that does
// not block raycasts are skipped, so the pointer reaches what lies beneath them.
//
// Delivery: the event goes to every active, enabled `PointerHandler` component of the hit
// object, or, when it has none, of its nearest parent that has one. That object takes the press:
// it gets the drag and the release wherever the pointer goes. A click follows the release when
// the pointer is released over the same handler object. On a release: up, click, end of drag.
//
// Each finger is a pointer of its own (pointer id = finger id); the mouse's left button is
// pointer -1, served only in frames without touches.
#include <map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Button;
class Graphic;

/// What a pointer handler is told. Valid only during the call.
struct PointerEvent {
  int pointerId = -1;         // finger id, or -1 for the mouse
  Vec2 position{0.0f};        // screen pixels, origin bottom-left
  Vec2 delta{0.0f};           // pixels moved since the last frame
  Vec2 pressPosition{0.0f};   // where the press began
  ObjectRef hit;              // the element under the pointer now (none when nothing is hit)
  ObjectRef press;            // the object that took the press
  bool dragging = false;
};

/// A mixin for components that take pointer events; override the ones needed.
class PointerHandler {
public:
  virtual ~PointerHandler() = default;
  virtual void onPointerDown(const PointerEvent&) {}
  /// Sent to the object that took the press, wherever the pointer is released.
  virtual void onPointerUp(const PointerEvent&) {}
  /// After the release, when it happens over the object that took the press.
  virtual void onPointerClick(const PointerEvent&) {}
  /// Once the pointer has moved `EventSystem::dragThreshold` pixels from the press; a first
  /// onDrag follows in the same frame.
  virtual void onBeginDrag(const PointerEvent&) {}
  /// In every frame in which the pointer moves while dragging.
  virtual void onDrag(const PointerEvent&) {}
  virtual void onEndDrag(const PointerEvent&) {}
};

/// One element of the user interface as laid out this frame.
struct UiElement {
  Object* object = nullptr;
  Graphic* graphic = nullptr;  // an enabled graphic of the object, if any
  const Canvas* canvas = nullptr;
  glm::mat4 toScreen{1.0f};    // from the element's space (relative to its pivot) to pixels
  Rect rect;                   // in the element's space; empty without a RectTransform
  float alpha = 1.0f;          // of the groups above, multiplied
  bool interactable = true;
  bool blocksRaycasts = true;
};

/// The layout of a world's user interface, kept between frames. The hierarchy it walks is
/// remembered until the world's structure changes; in between, a pass compares each element's
/// own inputs (transform, layout rectangle fields) with the last pass and recomputes only what
/// moved or what sits under a parent whose result changed in this pass, and works out the
/// canvas groups' effects again only when a group changed, so a still interface costs a few
/// comparisons per element. The
/// result, and what the pass does to the elements (the local position following the anchored
/// one, button tints), is the same as laying everything out afresh.
class UiLayout {
public:
  /// Brings the layout up to date with the world now; valid until the next call.
  const std::vector<UiElement>& update();
  const std::vector<UiElement>& elements() const { return elements_; }

private:
  struct Trs {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  struct RectInputs {
    Vec2 anchorMin, anchorMax, pivot, sizeDelta;
  };
  struct Node {
    Object* object = nullptr;
    RectTransform* rt = nullptr;
    Button* button = nullptr;
    int parent = -1;           // index of the parent's node; -1 for a canvas
    uint32_t firstGroup = 0;   // this object's canvas groups, in groups_
    uint32_t groupCount = 0;
    uint32_t firstGraphic = 0;  // this object's graphics, in graphics_
    uint32_t graphicCount = 0;
    Trs trs{};                 // the inputs of the last pass
    RectInputs rect{};
    CanvasGroup::Effect effect;
    CanvasGroup::Effect above;   // a canvas's: what the groups above it add up to
    bool screenChanged = false;  // in this pass, for the children
    bool rectChanged = false;    // likewise
  };
  // What of a canvas group its effect follows, to the bit.
  struct GroupState {
    uint32_t alphaBits = 0;
    uint8_t flags = 0;
  };
  struct CanvasEntry {
    Canvas* canvas;
    int sortingOrder;
    bool enabled;
  };

  bool stale() const;
  void rebuild();
  void addSubtree(Object& o, int parent);
  void pass(bool fresh);
  CanvasGroup::Effect combineGroups(CanvasGroup::Effect parent, const Node& n) const;
  static GroupState stateOf(const CanvasGroup& g);

  World* world_ = nullptr;
  uint64_t version_ = 0;
  uint64_t liveChanges_ = 0;  // the world's count as of the last look at the graphics
  std::vector<CanvasEntry> canvases_;  // in drawing order
  std::vector<Node> nodes_;            // parallel to elements_
  std::vector<CanvasGroup*> groups_;
  std::vector<GroupState> groupStates_;  // parallel to groups_, as of the last pass
  std::vector<Graphic*> graphics_;
  std::vector<uint32_t> graphicNodes_;  // the nodes with graphics, in order
  std::vector<uint32_t> buttonNodes_;   // the nodes with a button, in order
  std::vector<UiElement> elements_;
};

class EventSystem : public System {
public:
  static constexpr Phase kPhase = Phase::Pointer;

  /// Pixels a pointer must move from its press before a drag begins.
  float dragThreshold = 10.0f;

  void step() override;

  /// Every active element of every enabled canvas, laid out now, in drawing order (back to
  /// front). Valid until the next call or frame.
  static const std::vector<UiElement>& layout();
  /// The topmost element under a screen point that takes pointers, laid out now; null when none.
  static Object* hitTest(Vec2 screen);

private:
  struct Pointer {
    Vec2 position{0.0f};
    Vec2 pressPosition{0.0f};
    ObjectRef press;
    bool pressed = false;
    bool dragging = false;
  };
  enum class Kind { Down, Up, Click, BeginDrag, Drag, EndDrag };

  void process(Pointer& p, int id, Vec2 position, bool pressed, bool released);
  void send(Kind kind, const Pointer& p, int id, Vec2 position, Vec2 delta, Object* hit);
  static Object* hitIn(const std::vector<UiElement>& elements, Vec2 screen);

  UiLayout layout_;
  std::map<int, Pointer> pointers_;
};

/// The object that takes pointer events for a hit on `hit`: it or its nearest parent with an
/// active, enabled PointerHandler; null when none has one.
Object* pointerHandlerFor(Object* hit);

}  // namespace engine
