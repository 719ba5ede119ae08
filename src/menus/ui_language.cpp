/*
 * Applies the language chosen in the language panel and fades back to the main menu. `start` finds
 * the entry of the current language, `update` waits for a submit, and ApplySelectedLanguage then
 * changes the shared language, stores it and has the texts refreshed.
 */
#include "menus/ui_language.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/settings.h"
#include "engine/ui/canvas.h"
#include "menus/init_language.h"
#include "menus/localization.h"
#include "menus/panel_fade.h"
#include "menus/read_local_file.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"

namespace game {

void UILanguage::LangButton::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "_select", _select);
  engine::field(v, "_language", _language);
}

void UILanguage::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "langButtons", langButtons);
  engine::field(v, "selectLang", selectLang);
  engine::field(v, "canMove", canMove);
  engine::field(v, "showMenu", showMenu);
  engine::field(v, "showSpeed", showSpeed);
}

void UILanguage::start() {
  // The first entry whose name equals the current language's is selected; with no match
  // `selectLang` keeps the value it had.
  const std::string_view current = localName(ReadLocalFile::_nowLocalType);
  for (size_t i = 0; i < langButtons.size(); ++i) {
    if (langButtons[i]._language != current) continue;
    selectLang = static_cast<int>(i);
    if (langButtons[i]._select) langButtons[i]._select->setActive(true);
    return;
  }
  showSpeed = engine::Time::deltaTime();
}

void UILanguage::update() {
  // The fade step runs only while `showMenu` is set, and input is allowed again once it reports
  // true.
  if (showMenu && PanelFadeStep(object(), "UIMenu", showSpeed, showMenu)) canMove = true;
  const engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (group && group->interactable && canMove && engine::Input::getButtonDown(engine::InputButton::Submit))
    ApplySelectedLanguage();
}

void UILanguage::ApplySelectedLanguage() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(SoundList::sound_button);
  // The click has already sounded by now, so an index outside the list or an unknown name still
  // gives feedback but changes no language.
  if (selectLang < 0 || selectLang >= static_cast<int>(langButtons.size())) return;
  const std::string name = langButtons[static_cast<size_t>(selectLang)]._language;
  const std::optional<Local> language = localFromName(name);
  if (!language) return;
  // The language must be set before LocalizeAll, because text lookups read this shared value.
  ReadLocalFile::_nowLocalType = *language;
  engine::Settings::shared().setString(InitLanguage::kLanguageKey, localName(*language));
  LocalizeAll();
}

void UILanguage::LocalizeAll() {
  // Collected first: a refresh may change which objects there are.
  std::vector<engine::ObjectRef> targets;
  // Neighbouring results on the same object are merged, so two components found one after the
  // other cause one message.
  for (Localization* l : engine::world().findObjectsOfType<Localization>())
    if (targets.empty() || !(targets.back() == &l->object())) targets.push_back(l->object());
  // Each reference is tested again, as an earlier refresh may have removed the object.
  for (const engine::ObjectRef& o : targets)
    if (o) o->sendMessage("Localize");
}

void UILanguage::BackButton() { showMenu = true; }

}  // namespace game
