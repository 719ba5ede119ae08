#include "menus/register_menus.h"

#include "engine/reflect/reflect.h"
#include "menus/init_language.h"
#include "menus/localization.h"
#include "menus/sound_manager.h"

namespace game {

void registerMenusTypes() {
  engine::Registry& r = engine::Registry::instance();
  r.add<Localization>("Localization").op("Localize", &Localization::Localize);
  r.add<InitLanguage>("InitLanguage");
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
}

}  // namespace game
