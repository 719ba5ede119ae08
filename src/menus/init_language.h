#pragma once
// Fixes the language at program start and keeps the screen awake while the game runs.
//
// The language is the player's last choice, stored by the language menu under "LanguageID"
// when it names a language; on a first start (nothing stored) the desktop's language when it
// is one of the twelve; otherwise English.
#include <string_view>

#include "engine/core/component.h"
#include "engine/platform/device_services.h"
#include "menus/local.h"

namespace engine {
class Settings;
}

namespace game {

class InitLanguage : public engine::Component {
public:
  /// The settings key the language menu stores the chosen language's name under.
  static constexpr const char* kLanguageKey = "LanguageID";

  /// The language of a language code: "english", "schinese" (simplified Chinese), "tchinese"
  /// (traditional Chinese), and the table attribute of each other language ("french",
  /// "german", ...); any other code gives English.
  static Local FromCode(std::string_view code);
  /// The code of a desktop language: Chinese with no script or region, and the simplified
  /// regions, give "schinese"; the traditional ones "tchinese"; "" for an unknown language.
  static std::string_view CodeOf(engine::SystemLanguage language);
  /// The language to start in, from the stored choice and the desktop's language.
  static Local StartLanguage(const engine::Settings& settings, engine::SystemLanguage system);

protected:
  void start() override;
};

}  // namespace game
