#include "menus/ui_main.h"

#include "engine/core/object.h"
#include "engine/platform/device_services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_tweens.h"

namespace game {

void UIMain::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "disagreePanel", disagreePanel);
  engine::field(v, "uiMenu", uiMenu);
  engine::field(v, "pressed", pressed);
  engine::field(v, "showMenu", showMenu);
  engine::field(v, "showSpeed", showSpeed);
  engine::field(v, "canmove", canmove);
}

void UIMain::awake() { canvasGroup = getComponent<engine::CanvasGroup>(); }

void UIMain::SwitchPanel(engine::CanvasGroup* leaving, engine::CanvasGroup* arriving) {
  if (!leaving || !arriving) return;
  // Not interactive from the press on, so no second press reaches the panel while it fades.
  leaving->interactable = false;
  engine::Ref<engine::CanvasGroup> from = leaving, to = arriving;
  engine::UiTweens::fade(*leaving, 0.0f, kSwitchTime).onComplete([from, to] {
    if (!from || !to) return;
    from->object().setActive(false);
    to->alpha = 0.0f;
    to->object().setActive(true);
    engine::UiTweens::fade(*to, 1.0f, kSwitchTime);
    // The arriving panel takes the pointer and the keys at once (a panel authored hidden has
    // blocksRaycasts off, and the focus serves only panels that take the pointer).
    to->interactable = true;
    to->blocksRaycasts = true;
  });
}

void UIMain::Click_AgreementYes() { SwitchPanel(canvasGroup.get(), uiMenu.get()); }

void UIMain::Click_AgreementNo() { SwitchPanel(canvasGroup.get(), disagreePanel.get()); }

void UIMain::Click_DisagreePanelConfirm() { engine::DeviceServices::current().requestQuit(); }

void UIMain::Click_DisagreePanelCancel() { SwitchPanel(disagreePanel.get(), canvasGroup.get()); }

}  // namespace game
