/*
 * Picks the language once at start and writes it to ReadLocalFile::_nowLocalType. A stored choice
 * is looked up by its name. Without one, the desktop's language goes through CodeOf to a code and
 * through FromCode to a Local, so a German desktop gives "german" and then Local::German.
 */
#include "menus/init_language.h"

#include <array>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/settings.h"
#include "menus/read_local_file.h"

namespace game {
namespace {
using engine::SystemLanguage;

// The codes must match the strings CodeOf returns, since a code not found here silently becomes
// English. Keep the size equal to the number of entries: a spare one would have an empty code and
// so match the "" of an unknown desktop language.
constexpr std::array<std::pair<std::string_view, Local>, 12> kCodes = {{
    {"english", Local::English},
    {"schinese", Local::Chinese},
    {"tchinese", Local::TChinese},
    {"french", Local::Franch},
    {"italian", Local::Italian},
    {"german", Local::German},
    {"spanish", Local::Spanish},
    {"russian", Local::Russian},
    {"polish", Local::Polish},
    {"portuguese", Local::Portuguese},
    {"korean", Local::Korean},
    {"japanese", Local::Japanese},
}};
}  // namespace

Local InitLanguage::FromCode(std::string_view code) {
  for (const auto& [c, language] : kCodes)
    if (c == code) return language;
  return Local::English;
}

std::string_view InitLanguage::CodeOf(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::English: return "english";
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified: return "schinese";
    case SystemLanguage::ChineseTraditional: return "tchinese";
    case SystemLanguage::French: return "french";
    case SystemLanguage::Italian: return "italian";
    case SystemLanguage::German: return "german";
    case SystemLanguage::Spanish: return "spanish";
    case SystemLanguage::Russian: return "russian";
    case SystemLanguage::Polish: return "polish";
    case SystemLanguage::Portuguese: return "portuguese";
    case SystemLanguage::Korean: return "korean";
    case SystemLanguage::Japanese: return "japanese";
    case SystemLanguage::Unknown: break;
  }
  return "";
}

Local InitLanguage::StartLanguage(const engine::Settings& settings, SystemLanguage system) {
  if (!settings.hasKey(kLanguageKey)) return FromCode(CodeOf(system));
  const std::string stored = settings.getString(kLanguageKey);
  if (std::optional<Local> chosen = localFromName(stored)) return *chosen;
  // A stored name that can't be read leads to English, not to the desktop's language, which counts
  // only when nothing is stored.
  engine::Log::warning(settings.file().string() + ": \"" + kLanguageKey + "\" holds \"" + stored +
                       "\", which names no language; starting in English");
  return Local::English;
}

void InitLanguage::start() {
  engine::DeviceServices& device = engine::DeviceServices::current();
  device.setSleepTimeout(engine::DeviceServices::kNeverSleep);
  ReadLocalFile::_nowLocalType = StartLanguage(engine::Settings::shared(), device.systemLanguage());
}

}  // namespace game
