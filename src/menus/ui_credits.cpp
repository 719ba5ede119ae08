/*
 * Opens the two credits links and returns to the main menu: BackButton only raises `showMenu`, and
 * `update` then advances the cross-fade one step per frame until the flag is cleared.
 */
#include "menus/ui_credits.h"

#include "engine/core/time.h"
#include "menus/menu_config.h"
#include "menus/panel_fade.h"

namespace game {

void UICredits::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "showMenu", showMenu);
  engine::field(v, "showSpeed", showSpeed);
}

void UICredits::start() { showSpeed = engine::Time::deltaTime(); }

void UICredits::update() {
  if (showMenu) PanelFadeStep(object(), "UIMenu", showSpeed, showMenu);
}

void UICredits::BackButton() { showMenu = true; }

void UICredits::Click_QQGroup() { MenuConfig::open(MenuConfig::kChatGroup); }

void UICredits::Click_Steam() { MenuConfig::open(MenuConfig::kStorePage); }

}  // namespace game
