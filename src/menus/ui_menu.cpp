/*
 * Runs the main menu's title entrance and its buttons. The buttons for the worlds, credits and
 * language only raise a flag; update() then calls PanelFadeStep on each frame the flag is set,
 * passing the one timer, showSpeed, that all three share. The quit question takes another path:
 * UIMain::SwitchPanel starts its tweens at the click and needs no work in update().
 */
#include "menus/ui_menu.h"

#include "editor/level_editor.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/platform/device_services.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "engine/ui/canvas.h"
#include "menus/panel_fade.h"
#include "menus/ui_main.h"

namespace game {

void UIMenu::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "title", title);
  engine::field(v, "quitPanel", quitPanel);
  engine::field(v, "showWorld", showWorld);
  engine::field(v, "showLanguage", showLanguage);
  engine::field(v, "showCredits", showCredits);
  engine::field(v, "showSpeed", showSpeed);
}

void UIMenu::onEnable() {
  engine::Text* t = title.get();
  if (!t) return;
  // Restarts from the beginning, also when the panel comes back before the last entrance ended.
  engine::Tween::stopAll(t->object());
  // Both start values are set outright, so the entrance does not depend on where a stopped one
  // left the title.
  t->color.w = 0.0f;
  engine::Tween::to(*t, t->color.w, 1.0f, kTitleTime);
  if (engine::RectTransform* rect = t->getComponent<engine::RectTransform>()) {
    rect->anchoredPosition.y = kTitleStartY;
    rect->sync();
    engine::UiTweens::anchorPosY(*rect, kTitleEndY, kTitleTime);
  }
}

// Seeds the cross-fade timer with one frame's step, in place of any authored value.
void UIMenu::start() { showSpeed = engine::Time::deltaTime(); }

void UIMenu::update() {
  if (showCredits) PanelFadeStep(object(), "UICredits", showSpeed, showCredits);
  if (showLanguage) PanelFadeStep(object(), "UISetting", showSpeed, showLanguage);
  if (showWorld) PanelFadeStep(object(), "UIWorld", showSpeed, showWorld);
}

void UIMenu::StartButton() { showWorld = true; }

void UIMenu::CreateButton() { LevelEditor::ensureOne().openList(getComponent<engine::CanvasGroup>()); }

void UIMenu::CreditsButton() { showCredits = true; }

void UIMenu::LanguageButton() { showLanguage = true; }

// SwitchPanel returns at once when either group is missing, so without a quitPanel the button does
// nothing.
void UIMenu::QuitButton() { UIMain::SwitchPanel(getComponent<engine::CanvasGroup>(), quitPanel.get()); }

void UIMenu::Click_QuitConfirm() { engine::DeviceServices::current().requestQuit(); }

void UIMenu::Click_QuitCancel() { UIMain::SwitchPanel(quitPanel.get(), getComponent<engine::CanvasGroup>()); }

}  // namespace game
