#pragma once
// The game's configuration file, "config.json" in the content folder: the default save key and
// the menus' web addresses. This is its one reader; callers say what a problem costs them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace game {

namespace ContentConfig {
/// "config.json" in the content folder (engine::Resources::contentRoot()).
std::filesystem::path defaultFile();
/// The string member `member` of `file`, read afresh on each call; nullopt, with `problem`
/// saying why, when the file cannot be read, is not a JSON object, or has no such string.
std::optional<std::string> string(const std::filesystem::path& file, std::string_view member, std::string& problem);
}  // namespace ContentConfig

}  // namespace game
