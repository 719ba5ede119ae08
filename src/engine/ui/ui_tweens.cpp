#include "engine/ui/ui_tweens.h"

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace UiTweens {

Tween fade(CanvasGroup& group, float to, float duration) { return Tween::to(group, group.alpha, to, duration); }

// The getters sync first, so a tween that starts after code moved the local position starts
// from there; the setters sync after, so the transform follows at once.
Tween anchorPos(RectTransform& rect, Vec2 to, float duration) {
  Ref<RectTransform> r = &rect;
  return Tween::to(
      rect.object().ref(),
      std::function<Vec2()>([r] {
        if (!r) return Vec2(0.0f);
        r->sync();
        return r->anchoredPosition;
      }),
      std::function<void(Vec2)>([r](Vec2 v) {
        if (!r) return;
        r->anchoredPosition = v;
        r->sync();
      }),
      to, duration);
}

namespace {
Tween anchorAxis(RectTransform& rect, int axis, float to, float duration) {
  Ref<RectTransform> r = &rect;
  return Tween::to(
      rect.object().ref(),
      std::function<float()>([r, axis] {
        if (!r) return 0.0f;
        r->sync();
        return r->anchoredPosition[axis];
      }),
      std::function<void(float)>([r, axis](float v) {
        if (!r) return;
        r->anchoredPosition[axis] = v;
        r->sync();
      }),
      to, duration);
}
}  // namespace

Tween anchorPosX(RectTransform& rect, float to, float duration) { return anchorAxis(rect, 0, to, duration); }
Tween anchorPosY(RectTransform& rect, float to, float duration) { return anchorAxis(rect, 1, to, duration); }

}  // namespace UiTweens

}  // namespace engine
