/*
 * Adds the user interface component types to the registry by name, then installs the setters
 * through which animation clips write an image's color, a group's alpha and a rectangle's anchored
 * position.
 */
#include "engine/anim/anim_property.h"
#include "engine/engine_types.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void registerUiTypes() {
  Registry& r = Registry::instance();
  r.add<RectTransform>("RectTransform");
  r.add<Canvas>("Canvas");
  r.add<CanvasGroup>("CanvasGroup");
  r.add<Image>("Image");
  r.add<Text>("Text");
  r.add<Button>("Button");

  // What animation clips can write on user interface elements.
  using namespace AnimProperties;
  add<Image>("Image.color", [](Image& i, Color c) { i.color = c; });
  add<CanvasGroup>("CanvasGroup.alpha", [](CanvasGroup& g, float a) { g.alpha = a; });
  add<RectTransform>("RectTransform.anchoredPosition", [](RectTransform& rt, Vec2 p) {
    rt.anchoredPosition = p;
    // Moves the local position at once, so it does not lag until the next layout.
    rt.sync();
  });
}

}  // namespace engine
