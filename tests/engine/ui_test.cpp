// The user interface: layout and canvas scaling, pointer events, buttons and UI tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/input/input_backend.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"

using namespace engine;

namespace {

// Drives the UI through whole frames and checks layout, pointer events, button calls and tweens.
// The fixture builds canvases and boxes in a World and installs a hand-fed input backend. A test
// sets fingers, the mouse or the window size there, steps the world and looks at the result.
// Probes on different objects write to this one list, so the order of events across objects shows
// too. It outlives a single test, which is why SetUp clears it and events() empties it on reading.
std::vector<std::string> g_events;

// Writes each callback down as its label and the event, such as "a.down". Positions are kept for
// the begin and drag callbacks alone, so a frame that raises both adds the same point twice.
class PointerProbe : public Component, public PointerHandler {
public:
  std::string label;
  std::vector<Vec2> dragAt;
  void onPointerDown(const PointerEvent&) override { g_events.push_back(label + ".down"); }
  void onPointerUp(const PointerEvent&) override { g_events.push_back(label + ".up"); }
  void onPointerClick(const PointerEvent&) override { g_events.push_back(label + ".click"); }
  void onBeginDrag(const PointerEvent& e) override {
    g_events.push_back(label + ".beginDrag");
    dragAt.push_back(e.position);
  }
  void onDrag(const PointerEvent& e) override {
    g_events.push_back(label + ".drag");
    dragAt.push_back(e.position);
  }
  void onEndDrag(const PointerEvent&) override { g_events.push_back(label + ".endDrag"); }
};

// Stands in for game code that a button calls by name. SetUp registers Pick as an operation, so
// scene data can bind it with a target, the name and an int argument.
class ClickTarget : public Component {
public:
  void Pick(int n) { g_events.push_back("Pick " + std::to_string(n)); }
};

class UiTest : public ::testing::Test {
protected:
  void SetUp() override {
    registerUiTypes();
    Registry::instance().add<PointerProbe>("UiTestPointerProbe");
    Registry::instance().add<ClickTarget>("UiTestClickTarget").op("Pick", &ClickTarget::Pick);
    g_events.clear();
    // The pointer lets a test change the input between steps; it is set again for each test
    // because each has its own world.
    input = &world.system<InputSystem>().install<ManualInputBackend>();
  }
  Object& canvas(const char* name, int sortingOrder = 0) {
    Object& o = world.createObject(name);
    o.addComponent<Canvas>()->sortingOrder = sortingOrder;
    return o;
  }
  // A box centred `pos` canvas units from its parent's centre; with an image unless told not to.
  Object& box(const char* name, Object& parent, Vec2 pos, Vec2 size, bool image = true) {
    Object& o = world.createObject(name, &parent);
    auto* rt = o.addComponent<RectTransform>();
    // This offset counts from the parent's centre as long as the anchors and pivot keep their
    // defaults. A test that moves them afterwards gives the same numbers a new meaning, as Corner
    // does with its top-right anchor.
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    if (image) o.addComponent<Image>();
    return o;
  }
  PointerProbe& probe(Object& o, const char* label) {
    auto* p = o.addComponent<PointerProbe>();
    p->label = label;
    return *p;
  }
  // Press and release take a frame each. Without the step between them the finger would be gone
  // again before the UI had seen it go down.
  void tap(Vec2 at) {
    input->setFinger(0, at);
    world.step();
    input->liftFinger(0);
    world.step();
  }
  // Hands over the list and leaves an empty one behind, so each check sees just what happened
  // since the previous call.
  std::vector<std::string> events() { return std::exchange(g_events, {}); }

  World world;
  ManualInputBackend* input = nullptr;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(UiTest, CanvasesScaleRectsFromTheReferenceResolution) {
  Object& root = canvas("Canvas");
  Canvas& c = *root.getComponent<Canvas>();
  Object& corner = box("Corner", root, Vec2(-10, -20), Vec2(200, 100));
  auto& cornerRect = *corner.getComponent<RectTransform>();
  // With anchors and pivot all at the top right, the position (-10, -20) is the gap between the
  // box's top-right corner and the screen's.
  cornerRect.anchorMin = cornerRect.anchorMax = cornerRect.pivot = Vec2(1, 1);
  Object& fill = box("Fill", corner, Vec2(0), Vec2(-20, -20));
  auto& fillRect = *fill.getComponent<RectTransform>();
  // Anchors at opposite corners stretch the child with its parent, and sizeDelta is then added to
  // the parent's size: 200 - 20 = 180 wide and 100 - 20 = 80 high.
  fillRect.anchorMin = Vec2(0);
  fillRect.anchorMax = Vec2(1);

  const struct {
    int w, h;
    Canvas::ScaleMode mode;
    float match;
    float scale;
  } cases[] = {
      {1280, 720, Canvas::ScaleMode::ScaleWithScreenSize, 0, 1},
      {1920, 1080, Canvas::ScaleMode::ScaleWithScreenSize, 0, 1.5f},
      {2560, 720, Canvas::ScaleMode::ScaleWithScreenSize, 0, 2},
      {2560, 720, Canvas::ScaleMode::ScaleWithScreenSize, 1, 1},
      {2560, 720, Canvas::ScaleMode::ScaleWithScreenSize, 0.5f, std::sqrt(2.0f)},
      {800, 600, Canvas::ScaleMode::ConstantPixelSize, 0, 2},  // scaleFactor 2
  };
  // Set for every case, though the expected scales show that ScaleWithScreenSize takes no notice
  // of it. At 2560 x 720 the width ratio to 1280 x 720 is 2 and the height ratio 1: match 0 takes
  // the first, match 1 the second, and 0.5 their geometric mean, the square root of 2.
  c.scaleFactor = 2;
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h) + " match " + std::to_string(k.match));
    input->frame.screenWidth = k.w;
    input->frame.screenHeight = k.h;
    c.scaleMode = k.mode;
    c.matchWidthOrHeight = k.match;
    world.step();
    ASSERT_NEAR(c.effectiveScale(), k.scale, 1e-5f);
    const float s = k.scale, W = static_cast<float>(k.w), H = static_cast<float>(k.h);
    // The corner box hangs 10 x 20 units in from the top-right corner of the screen.
    const auto corners = cornerRect.screenCorners();
    // Corner 2 is the top right and corner 0 the bottom left. The latter lies a full box further
    // in: 10 + 200 = 210 units from the right edge and 20 + 100 = 120 from the top.
    EXPECT_NEAR(corners[2].x, W - 10 * s, 1e-3f);
    EXPECT_NEAR(corners[2].y, H - 20 * s, 1e-3f);
    EXPECT_NEAR(corners[0].x, W - 210 * s, 1e-3f);
    EXPECT_NEAR(corners[0].y, H - 120 * s, 1e-3f);
    // The stretched child fills its parent but for 10 units on each side.
    EXPECT_EQ(fillRect.rect().size, Vec2(180, 80));
    // The child's right edge is 10 + 10 = 20 units in from the screen's. A point 25 units in is
    // therefore inside, while one 15 units in touches the parent but not the child.
    EXPECT_TRUE(fillRect.containsScreenPoint(Vec2(W - 25 * s, H - 35 * s)));
    EXPECT_FALSE(fillRect.containsScreenPoint(Vec2(W - 15 * s, H - 35 * s)));
  }
}

TEST_F(UiTest, LocalAndAnchoredPositionsFollowEachOtherAndSurviveAParentResize) {
  Object& root = canvas("Canvas");
  Object& strip = box("Strip", root, Vec2(0), Vec2(400, 200), false);
  Object& item = box("Item", strip, Vec2(310, 30), Vec2(100, 100));
  auto& rt = *item.getComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = Vec2(0, 0.5f);  // the strip's left middle
  // Brings the two positions into line at once, without a frame. The strip's left edge is 200
  // units left of its centre, so 310 from that edge is 310 - 200 = 110 from the centre.
  rt.sync();
  EXPECT_EQ(Vec2(item.transform.localPosition), Vec2(110, 30));

  item.transform.localPosition.x = 50;  // code moves the transform itself
  // Here the transform is the side that changed, so the anchored position is worked out from it:
  // 50 + 200 = 250.
  rt.sync();
  EXPECT_EQ(rt.anchoredPosition, Vec2(250, 30));

  // The left edge moves out to -300, so the kept 250 now gives a local x of 250 - 300 = -50.
  strip.getComponent<RectTransform>()->sizeDelta = Vec2(600, 200);
  world.step();
  EXPECT_EQ(rt.anchoredPosition, Vec2(250, 30)) << "the anchored position is kept when the parent resizes";
  EXPECT_EQ(Vec2(item.transform.localPosition), Vec2(-50, 30));

  rt.anchoredPosition.y = 0;
  item.transform.localPosition.y = 99;
  rt.sync();
  EXPECT_EQ(item.transform.localPosition.y, 0) << "when both changed, the anchored position wins";
}

TEST_F(UiTest, TheKeptLayoutFollowsEveryChangeAsAFreshLayoutWould) {
  Object& back = canvas("Back");
  Object& front = canvas("Front", 1);
  Object& panel = box("Panel", back, Vec2(0), Vec2(400, 300));
  auto& group = *panel.addComponent<CanvasGroup>();
  Object& row = box("Row", panel, Vec2(0, 50), Vec2(-20, 60), false);
  auto& rowRect = *row.getComponent<RectTransform>();
  rowRect.anchorMin = Vec2(0, 0.5f);
  rowRect.anchorMax = Vec2(1, 0.5f);
  Object& icon = box("Icon", row, Vec2(30, 0), Vec2(40, 40));
  Object& label = box("Label", row, Vec2(-30, 0), Vec2(100, 40), false);
  auto& text = *label.addComponent<Text>();
  Object& badge = box("Badge", front, Vec2(100, 100), Vec2(50, 50));
  auto& badgeGroup = *badge.addComponent<CanvasGroup>();
  auto& frontGroup = *front.addComponent<CanvasGroup>();
  // A canvas below an object that is no canvas: the groups above it count too.
  Object& holder = world.createObject("Holder");
  auto& holderGroup = *holder.addComponent<CanvasGroup>();
  Object& inner = world.createObject("Inner", &holder);
  inner.addComponent<Canvas>();
  box("Tip", inner, Vec2(0), Vec2(20, 20));
  Canvas& backCanvas = *back.getComponent<Canvas>();
  // Gives the event system a layout to keep, so that the changes below have to update it and not
  // build it for the first time.
  world.step();

  // Each change is made between frames, as game code or a tween makes it, and the layout that
  // the next frame keeps must equal one made from nothing.
  const struct {
    // Shown in the failure trace, so a mismatch names the change that caused it.
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"a parent's transform moves", [&] { panel.transform.localPosition.x += 25; }},
      {"a child turns and grows", [&] { icon.transform.localRotation = quatFromEuler({0, 0, 30});
                                          icon.transform.localScale = Vec3(2); }},
      {"a parent's rectangle grows", [&] { panel.getComponent<RectTransform>()->sizeDelta = Vec2(600, 300); }},
      {"an anchored position is set", [&] { label.getComponent<RectTransform>()->anchoredPosition = Vec2(-60, 5); }},
      {"an anchor moves", [&] { rowRect.anchorMin.x = 0.25f; }},
      {"the window is resized", [&] { input->frame.screenWidth = 1920; input->frame.screenHeight = 1200; }},
      {"the canvas scales otherwise", [&] { backCanvas.matchWidthOrHeight = 1; }},
      {"a text is set and a graphic switched off", [&] { text.text = "Longer words";
                                                          icon.getComponent<Image>()->setEnabled(false); }},
      {"a group fades and locks", [&] { group.alpha = 0.5f; group.interactable = false; }},
      {"a group lets pointers through and then is switched off", [&] { group.blocksRaycasts = false;
                                                                       group.setEnabled(false); }},
      {"a group ignores the groups above it", [&] { frontGroup.alpha = 0.25f; badgeGroup.ignoreParentGroups = true; }},
      {"a group above a canvas fades", [&] { holderGroup.alpha = 0.3f; holderGroup.blocksRaycasts = false; }},
      {"an object is hidden", [&] { row.setActive(false); }},
      {"it is shown again", [&] { row.setActive(true); }},
      {"an element is added", [&] { box("Extra", row, Vec2(0, -40), Vec2(10, 10)); }},
      {"an element moves to another parent", [&] { icon.transform.setParent(&badge, false); }},
      {"an element is destroyed", [&] { world.destroy(label); }},
      {"the canvases swap order", [&] { backCanvas.sortingOrder = 2; }},
      {"a canvas is switched off", [&] { front.getComponent<Canvas>()->setEnabled(false); }},
  };
  // The changes build on one another and their order matters: the row is hidden and then shown
  // again, and nothing after the step that destroys the label may use label or text. A new entry
  // that needs them has to go before it.
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    c.change();
    world.step();
    // Copied, so the kept result stands apart from the layout made next.
    const std::vector<UiElement> kept = EventSystem::layout();
    // New for each change and so without any earlier state; its result is the yardstick for the
    // kept one.
    UiLayout fresh;
    const std::vector<UiElement>& made = fresh.update();
    // Fatal, because the loop below indexes both lists by the length of the first.
    ASSERT_EQ(kept.size(), made.size());
    for (size_t i = 0; i < kept.size(); ++i) {
      SCOPED_TRACE(kept[i].object->path());
      EXPECT_EQ(kept[i].object, made[i].object);
      EXPECT_EQ(kept[i].graphic, made[i].graphic);
      EXPECT_EQ(kept[i].canvas, made[i].canvas);
      // Compared exactly, here and for the rectangles and alpha: a kept element must hold the very
      // values that a fresh layout works out.
      EXPECT_EQ(kept[i].toScreen, made[i].toScreen);
      EXPECT_EQ(kept[i].rect.min, made[i].rect.min);
      EXPECT_EQ(kept[i].rect.size, made[i].rect.size);
      EXPECT_EQ(kept[i].alpha, made[i].alpha);
      EXPECT_EQ(kept[i].interactable, made[i].interactable);
      EXPECT_EQ(kept[i].blocksRaycasts, made[i].blocksRaycasts);
    }
  }
  EXPECT_EQ(EventSystem::hitTest(Vec2(-1, -1)), nullptr);
}

TEST_F(UiTest, UiTweensFadeGroupsAndMoveAnchoredPositionsFromWhereCodeLeftThem) {
  Object& root = canvas("Canvas");
  Object& panel = box("Panel", root, Vec2(0), Vec2(400, 200));
  auto& group = *panel.addComponent<CanvasGroup>();
  auto& rt = *panel.getComponent<RectTransform>();
  world.step();
  // Moves the transform and not the anchored position, so the tween has to pick up this change
  // before it reads its start value.
  panel.transform.localPosition.x = 100;  // as a menu does before it scrolls
  UiTweens::fade(group, 0, 0.5f);
  UiTweens::anchorPosX(rt, 0, 1).ease(Ease::Linear);
  world.step();
  // One frame is 1/60 of the one-second tween, which leaves x at about 98.33.
  EXPECT_NEAR(rt.anchoredPosition.x, 100 * (1 - 1 / 60.0f), 1e-3f) << "the tween starts from the moved position";
  // With the step above this makes 60 frames, the full second. The fade was over after 30 of them
  // and has to stay at 0.
  for (int i = 0; i < 59; ++i) world.step();
  EXPECT_EQ(group.alpha, 0.0f);
  EXPECT_EQ(rt.anchoredPosition.x, 0.0f);
  EXPECT_EQ(panel.transform.localPosition.x, 0.0f) << "the transform follows the tween";
}

TEST_F(UiTest, PointersReachTheTopmostElementAndPassThroughGroupsThatDoNotBlock) {
  // Created first but sorted over the other canvas.
  Object& high = canvas("High", 1);
  Object& popup = box("Popup", high, Vec2(0), Vec2(100, 100));
  probe(popup, "popup");
  Object& low = canvas("Low", 0);
  probe(box("Back", low, Vec2(0), Vec2(300, 100)), "back");
  Object& front = box("Front", low, Vec2(100, 0), Vec2(100, 100));  // later sibling, over Back
  probe(front, "front");
  Object& label = box("Label", front, Vec2(0), Vec2(50, 50), false);
  label.addComponent<Text>();  // no handler of its own: the press goes to Front
  box("Frame", low, Vec2(0), Vec2(1000, 1000), false);  // no graphic: never hit
  world.step();

  // The middle of a 1280 x 720 screen, where the popup covers 50 px to each side.
  const Vec2 centre(640, 360);
  tap(centre);
  EXPECT_EQ(events(), (Events{"popup.down", "popup.up", "popup.click"}));
  // Both Back and Front lie under this point, and it is outside the popup, so the later sibling
  // gets the press.
  tap(centre + Vec2(100, 0));
  EXPECT_EQ(events(), (Events{"front.down", "front.up", "front.click"}));
  // The hit test returns the label itself; handing the event up to a parent with a handler is a
  // separate step.
  EXPECT_EQ(EventSystem::hitTest(centre + Vec2(100, 0)), &label);
  // Back reaches 150 px to the left while the popup ends at 50, so this press lands on Back.
  tap(centre + Vec2(-120, 0));
  EXPECT_EQ(events(), (Events{"back.down", "back.up", "back.click"}));

  // The press now falls through to Back. Front starts 50 px to the right of the centre and is not
  // under it.
  popup.addComponent<CanvasGroup>()->blocksRaycasts = false;
  tap(centre);
  EXPECT_EQ(events(), (Events{"back.down", "back.up", "back.click"}));
  // The two switches trade places: the group blocks again and the image itself opts out, which
  // must let the press through just the same.
  popup.getComponent<Image>()->raycastTarget = false;
  popup.getComponent<CanvasGroup>()->blocksRaycasts = true;
  tap(centre);
  EXPECT_EQ(events(), (Events{"back.down", "back.up", "back.click"}));
  // Even Frame, the widest box, begins at x = 640 - 500 = 140, so no element lies under this
  // point.
  tap(Vec2(10, 10));
  EXPECT_TRUE(events().empty());
}

TEST_F(UiTest, ThePressedObjectGetsTheDragAndTheReleaseButNoClickElsewhere) {
  Object& root = canvas("Canvas");
  PointerProbe& a = probe(box("A", root, Vec2(0), Vec2(100, 100)), "a");
  probe(box("B", root, Vec2(200, 0), Vec2(100, 100)), "b");
  world.step();
  const Vec2 centre(640, 360);
  // One position per frame. A reaches 50 px from the centre and B spans 150 to 250, so the drag
  // begins over A and the last point is over B.
  const Vec2 path[] = {centre, centre + Vec2(5, 0), centre + Vec2(5, 0), centre + Vec2(30, 0), centre + Vec2(200, 0)};
  std::vector<Events> perFrame;
  for (Vec2 p : path) {
    input->setFinger(3, p);
    world.step();
    // Emptying the list after every step keeps the events of each frame apart, so the frames in
    // which nothing happens are checked as well.
    perFrame.push_back(events());
  }
  input->liftFinger(3);
  world.step();
  perFrame.push_back(events());
  const std::vector<Events> expected = {
      {"a.down"},
      {},  // 5 px: below the drag threshold
      {},  // still
      {"a.beginDrag", "a.drag"},
      {"a.drag"},
      {"a.up", "a.endDrag"},  // released over B: no click, and B hears nothing
  };
  EXPECT_EQ(perFrame, expected);
  // The begin and the first drag share a frame and a position, so +30 appears twice. The release
  // adds no position.
  EXPECT_EQ(a.dragAt, (std::vector<Vec2>{centre + Vec2(30, 0), centre + Vec2(30, 0), centre + Vec2(200, 0)}));

  // The mouse is a pointer too, in frames without touches.
  input->setMouse(centre + Vec2(200, 0), true);
  world.step();
  input->setMouse(centre + Vec2(200, 0), false);
  world.step();
  EXPECT_EQ(events(), (Events{"b.down", "b.up", "b.click"}));
}

TEST_F(UiTest, ButtonsRunTheirBoundCallsOnlyWhenInteractable) {
  const char* scene = R"({"objects": [
    {"name": "Menu", "components": [{"type": "UiTestClickTarget"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [400, 400]}, {"type": "CanvasGroup"}],
       "children": [
        {"name": "Play", "components": [
          {"type": "RectTransform", "sizeDelta": [200, 80]},
          {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "Menu", "op": "Pick", "argType": "int", "intValue": 3}]}],
         "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Play"}]}]}]}]}]})";
  // Made before the load, so the empty text below shows that the scene's types and fields were
  // read without complaint. The same capture catches the message at the end of the test.
  LogCapture log;
  ASSERT_TRUE(SceneFiles::loadJson(Json::parse(scene), "menu.json"));
  EXPECT_EQ(log.text(), "");
  Object* play = world.find("Canvas/Panel/Play");
  ASSERT_NE(play, nullptr);
  Button& button = *play->getComponent<Button>();
  int heard = 0;
  // A listener added in code runs beside the calls bound in the scene data, and one click must
  // reach both.
  button.addListener([&] { ++heard; });
  world.step();
  const Vec2 centre(640, 360);

  tap(centre);  // on the label, which bubbles to the button
  EXPECT_EQ(events(), Events{"Pick 3"});
  EXPECT_EQ(heard, 1);

  // Switched off on the button itself; the tint is what tells the player, so it is checked along
  // with the missing call.
  button.interactable = false;
  tap(centre);
  world.step();
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(play->getComponent<Image>()->tint, button.disabledColor);

  button.interactable = true;
  // The button's own flag is on again, so it is the group on its parent that stops the click now.
  // The count staying at 1 shows that listeners are held back as well as bound calls.
  world.find("Canvas/Panel")->getComponent<CanvasGroup>()->interactable = false;
  tap(centre);
  EXPECT_TRUE(events().empty()) << "a group that is not interactable locks its buttons";
  EXPECT_EQ(heard, 1);

  world.find("Canvas/Panel")->getComponent<CanvasGroup>()->interactable = true;
  // Pressed and released by hand, not with tap, to see the pressed colour in the frame between.
  // The bound call comes with the release.
  input->setFinger(0, centre);
  world.step();
  EXPECT_EQ(play->getComponent<Image>()->tint, button.pressedColor);
  input->liftFinger(0);
  world.step();
  EXPECT_EQ(events(), Events{"Pick 3"});
  EXPECT_EQ(play->getComponent<Image>()->tint, button.normalColor);

  // Changed after loading, so the name is looked up when the click comes. The failure is logged
  // with the button's path, the target and the operation.
  button.onClick[0].op = "NoSuchOp";
  tap(centre);
  EXPECT_TRUE(log.contains("Button on Canvas/Panel/Play: onClick target Menu has no operation 'NoSuchOp'"));
}
