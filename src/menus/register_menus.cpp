/*
 * Enters the menu component types in the engine's registry and binds operation names to their
 * methods. Each add call starts a chain, and the op calls after it belong to that type alone, so
 * several types can carry an operation of the same name, as "BackButton" shows. The names are
 * plain strings: renaming a C++ method does not rename its operation, and whoever uses the old
 * string depends on it staying the same. The function should run after the engine's own types are
 * registered, because one relation is made only if its base is already there.
 */
#include "menus/register_menus.h"

#include "engine/reflect/reflect.h"
#include "engine/ui/button.h"
#include "menus/button_base.h"
#include "menus/button_sound.h"
#include "menus/init_language.h"
#include "menus/language.h"
#include "menus/language_pick.h"
#include "menus/localization.h"
#include "menus/menu_focus.h"
#include "menus/menu_manager.h"
#include "menus/notice_banner.h"
#include "menus/remote_or_keyboard.h"
#include "menus/sound_manager.h"
#include "menus/ui_base.h"
#include "menus/ui_credits.h"
#include "menus/ui_language.h"
#include "menus/ui_main.h"
#include "menus/ui_menu.h"
#include "menus/ui_options.h"

namespace game {

void registerMenusTypes() {
  engine::Registry& r = engine::Registry::instance();
  r.add<Localization>("Localization").op("Localize", &Localization::Localize);
  r.add<NoticeBanner>("NoticeBanner").op("Click_Dismiss", &NoticeBanner::Click_Dismiss);
  // Registered by name only, with no operations; Language, FocusPanel and LanguagePick below are
  // entered the same way.
  r.add<InitLanguage>("InitLanguage");
  // The registered name also appears in the scene: Singleton looks it up when it has to create the
  // manager, whose object is then called "(Singleton) SoundManager". Without this entry the name
  // would come from typeid instead. PlayBGM and PlayAmbience, which take a clip name and a loop
  // flag, get no operation here.
  r.add<SoundManager>("SoundManager")
      // By lambdas: an operation whose parameter is a reference would get a dangling one.
      .op("PlayEffect", [](SoundManager& m, const engine::Arg& a) { m.PlayEffect(engine::argAs<std::string>(a)); })
      .op("PlayEffectLoop",
          [](SoundManager& m, const engine::Arg& a) { m.PlayEffectLoop(engine::argAs<std::string>(a)); })
      .op("StopEffectLoop", &SoundManager::StopEffectLoop)
      .op("PauseBGM", &SoundManager::PauseBGM)
      .op("ResumeBGM", &SoundManager::ResumeBGM)
      .op("StopBGM", &SoundManager::StopBGM)
      .op("ResumeAmbience", &SoundManager::ResumeAmbience)
      .op("StopAmbience", &SoundManager::StopAmbience)
      .op("SetBgmVolume", &SoundManager::SetBgmVolume)
      .op("SetEffectVolume", &SoundManager::SetEffectVolume);
  // Menu navigation base
  r.add<UIBase>("UIBase")
      .op("InvokeMove", &UIBase::InvokeMove)
      .op("ShowUIWorld", &UIBase::ShowUIWorld)
      .op("SetHPlus", &UIBase::SetHPlus)
      .op("SetHMinus", &UIBase::SetHMinus)
      .op("SetVPlus", &UIBase::SetVPlus)
      .op("SetVMinus", &UIBase::SetVMinus)
      .op("SubmitButton", &UIBase::SubmitButton);
  // The result of add is kept because the base relation depends on a test that cannot stand inside
  // the chain. This is the one type here that is given a base; the others are entered without any.
  auto buttonBase = r.add<ButtonBase>("ButtonBase");
  // The standard button is an engine type, registered first in a whole run; tests that
  // register only this module do without the relation.
  if (r.find<engine::Button>()) buttonBase.base<engine::Button>();
  r.add<ButtonSound>("ButtonSound").op("PlayBtnSound", &ButtonSound::PlayBtnSound);
  // Main menu
  r.add<MenuManager>("MenuManager")
      .op("ReceiveMessage", &MenuManager::ReceiveMessage)
      .op("ShowBackground", &MenuManager::ShowBackground)
      .op("Click_PrivacyPolicy", &MenuManager::Click_PrivacyPolicy)
      .op("Click_UserAgreement", &MenuManager::Click_UserAgreement);
  r.add<UIMain>("UIMain")
      .op("Click_AgreementYes", &UIMain::Click_AgreementYes)
      .op("Click_AgreementNo", &UIMain::Click_AgreementNo)
      .op("Click_DisagreePanelConfirm", &UIMain::Click_DisagreePanelConfirm)
      .op("Click_DisagreePanelCancel", &UIMain::Click_DisagreePanelCancel);
  r.add<UIMenu>("UIMenu")
      .op("StartButton", &UIMenu::StartButton)
      .op("CreateButton", &UIMenu::CreateButton)
      .op("CreditsButton", &UIMenu::CreditsButton)
      .op("LanguageButton", &UIMenu::LanguageButton)
      .op("QuitButton", &UIMenu::QuitButton)
      .op("Click_QuitConfirm", &UIMenu::Click_QuitConfirm)
      .op("Click_QuitCancel", &UIMenu::Click_QuitCancel);
  // Language menu
  r.add<UILanguage>("UILanguage").op("BackButton", &UILanguage::BackButton);
  r.add<Language>("Language");
  // Credits, remote and keyboard hints
  r.add<UICredits>("UICredits")
      .op("BackButton", &UICredits::BackButton)
      .op("Click_QQGroup", &UICredits::Click_QQGroup)
      .op("Click_Steam", &UICredits::Click_Steam);
  // The operation takes no device argument: it redraws the hints of this component's holders from
  // the shared `isRemote`, which update sets from the input. Calling it therefore refreshes the
  // display but does not switch the device.
  r.add<RemoteOrKeyboard>("RemoteOrKeyboard").op("SetHint", &RemoteOrKeyboard::SetHint);
  // Keyboard and gamepad focus, language choice by focus or click, options.
  r.add<FocusPanel>("FocusPanel");
  r.add<LanguagePick>("LanguagePick");
  r.add<UIOptions>("UIOptions")
      .op("EffectUp", &UIOptions::EffectUp)
      .op("EffectDown", &UIOptions::EffectDown)
      .op("MusicUp", &UIOptions::MusicUp)
      .op("MusicDown", &UIOptions::MusicDown)
      .op("ToggleFullscreen", &UIOptions::ToggleFullscreen)
      .op("Rebind", &UIOptions::Rebind)
      .op("ResetKeys", &UIOptions::ResetKeys)
      .op("BackButton", &UIOptions::BackButton);
  r.add<OptionsOpener>("OptionsOpener").op("OptionsButton", &OptionsOpener::OptionsButton);
}

}  // namespace game
