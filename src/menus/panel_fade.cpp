#include "menus/panel_fade.h"

#include <algorithm>

#include "engine/core/time.h"
#include "engine/ui/canvas.h"

namespace game {

bool PanelFadeStep(engine::Object& source, std::string_view targetTag, float& showSpeed, bool& flag, FadeForm form) {
  engine::Object* target = engine::world().findWithTag(targetTag);
  return PanelFadeStep(source, target ? target->getComponent<engine::CanvasGroup>() : nullptr, showSpeed, flag, form);
}

bool PanelFadeStep(engine::Object& source, engine::CanvasGroup* target, float& showSpeed, bool& flag, FadeForm form) {
  engine::CanvasGroup* own = source.getComponent<engine::CanvasGroup>();
  if (!target || !own) return false;
  own->interactable = false;
  const float a = own->alpha;
  // The clamp makes the exact comparisons with 0 and 1 below come true.
  const float v = 1.0f - std::clamp(showSpeed, 0.0f, 1.0f);
  if (a != 0.0f) {
    own->alpha = v;
    showSpeed += engine::Time::deltaTime();
  } else {
    target->alpha = v;
    showSpeed -= engine::Time::deltaTime();
  }
  if (form == FadeForm::Second) {
    if (target->alpha > 0.5f) {
      target->interactable = true;
      target->blocksRaycasts = true;
    }
    if (own->alpha == 0.0f) source.sendMessage("Hide");
  }
  if (target->alpha != 1.0f) return false;
  flag = false;
  // The target may be the source's own parent or child: keep the object before messages run.
  engine::Object& targetObject = target->object();
  targetObject.sendMessage("Show");
  if (form == FadeForm::First) source.sendMessage("Hide");
  return true;
}

}  // namespace game
