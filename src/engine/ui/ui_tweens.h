#pragma once
// Tweens of user interface values: a canvas group's alpha and a layout rectangle's anchored
// position. They follow the rules of every tween (tween.h): the start value is read when the
// tween starts, and the tween stops silently when the component or its object is destroyed.
#include "engine/tween/tween.h"

namespace engine {

class CanvasGroup;
class RectTransform;

namespace UiTweens {
/// Tweens the group's alpha to `to` over `duration` seconds.
Tween fade(CanvasGroup& group, float to, float duration);
/// Tweens the anchored position to `to` over `duration` seconds.
Tween anchorPos(RectTransform& rect, Vec2 to, float duration);
/// Tweens only the x (or the y) of the anchored position.
Tween anchorPosX(RectTransform& rect, float to, float duration);
Tween anchorPosY(RectTransform& rect, float to, float duration);
}  // namespace UiTweens

}  // namespace engine
