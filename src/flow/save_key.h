#pragma once
// The key of the save file: the "saveKey" member of the game's configuration file
// (content/config.json), overridden by $QUARTERTURN_SAVE_KEY or by `set`. The key itself is
// never logged.
#include <filesystem>
#include <string>
#include <string_view>

namespace game {

namespace SaveKey {
/// Name of the environment variable that overrides the configured key.
inline constexpr const char* kEnvironment = "QUARTERTURN_SAVE_KEY";
/// The member of the configuration file that holds the default key.
inline constexpr const char* kConfigMember = "saveKey";
/// Reads the default key from `file` from now on; an empty path returns to "config.json" in
/// the content folder (Resources::contentRoot()).
void setConfigFile(const std::filesystem::path& file);
/// The configuration file the default key is read from.
std::filesystem::path configFile();
/// The "saveKey" of the configuration file, read afresh on each call; "" when the file cannot be
/// read or parsed or the member is missing or not a valid key (each problem logged once, the
/// key itself never).
std::string defaultKey();
/// The key in use: the one given to `set`, else $QUARTERTURN_SAVE_KEY, else `defaultKey()`;
/// "" when none of them gives a valid key.
std::string get();
/// Configures the key; it must be exactly 32 printable ASCII characters, else it is refused
/// (with a logged error) and false returned. An empty key returns to the configured one.
bool set(std::string_view key);
/// Whether `key` is a valid save key (32 printable ASCII characters).
bool isValid(std::string_view key);
}  // namespace SaveKey

}  // namespace game
