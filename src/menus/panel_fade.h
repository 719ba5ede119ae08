#pragma once
// The panel cross-fade: the per-frame hand-over from one menu panel (the source, whose own UI
// group fades out) to another (the target, found by its tag or given, which fades in). The
// source's `showSpeed` is the timer: it rises by the frame time step while the source fades
// out and falls back while the target fades in, so each phase lasts about one second of game
// time and the next hand-over from the same panel starts at once.
//
// First form (UIBase.ShowUIPanel): the source is hidden only when the target is fully shown.
// Second form (every menu screen): the target takes input once its alpha passes 0.5, and the
// source is hidden as soon as its own alpha reaches 0.
#include <string_view>

#include "engine/core/world.h"

namespace engine {
class CanvasGroup;
}

namespace game {

enum class FadeForm { First, Second };

/// One step of the hand-over from `source` to the UI group of the object tagged `targetTag`,
/// looked up now. Nothing happens while no object has the tag or either side has no UI group.
/// Clears `flag` and sends "Show" to the target when the target reaches alpha 1; returns
/// whether that happened in this step.
bool PanelFadeStep(engine::Object& source, std::string_view targetTag, float& showSpeed, bool& flag,
                   FadeForm form = FadeForm::Second);
/// The same step towards a UI group given directly (desktop panels that return to their opener).
bool PanelFadeStep(engine::Object& source, engine::CanvasGroup* target, float& showSpeed, bool& flag,
                   FadeForm form = FadeForm::Second);

}  // namespace game
