/*
 * Fetches one string from a JSON file in three steps, reading, parsing and looking up, and stops
 * at the first that fails. `problem` is written only on failure.
 */
#include "flow/content_config.h"

#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/platform/files.h"

namespace game {

namespace ContentConfig {

std::filesystem::path defaultFile() { return engine::Resources::contentRoot() / "config.json"; }

std::optional<std::string> string(const std::filesystem::path& file, std::string_view member, std::string& problem) {
  std::string error;
  const std::optional<std::string> text = engine::Files::readText(file, &error);
  if (!text) {
    problem = error;
    return std::nullopt;
  }
  engine::Json config;
  // Valid JSON of another kind, such as a list, is refused too; the bracketed detail appears only
  // when `error` holds text.
  if (!engine::parseJsonText(*text, config, error) || !config.is_object()) {
    problem = "the file is not a JSON object" + (error.empty() ? std::string() : " (" + error + ")");
    return std::nullopt;
  }
  const auto it = config.find(member);
  if (it == config.end() || !it->is_string()) {
    problem = "\"" + std::string(member) + "\" is missing or not a string";
    return std::nullopt;
  }
  return it->get<std::string>();
}

}  // namespace ContentConfig

}  // namespace game
