#include "menus/menu_config.h"

#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/notices.h"
#include "engine/platform/device_services.h"

namespace game {

namespace MenuConfig {

std::string value(std::string_view member) {
  const std::filesystem::path file = engine::Resources::contentRoot() / "config.json";
  const std::string where = file.string() + ": ";
  std::string why;
  const std::optional<std::string> text = engine::Resources::readFile(file, &why);
  if (!text) {
    engine::Log::once(engine::Log::Level::Warning, where + "cannot be read (" + why + "); the menus have no web addresses");
    return "";
  }
  engine::Json config;
  std::string error;
  if (!engine::parseJsonText(*text, config, error) || !config.is_object()) {
    engine::Log::once(engine::Log::Level::Warning, where + (error.empty() ? "not a JSON object" : error));
    return "";
  }
  const auto it = config.find(member);
  if (it == config.end() || !it->is_string()) {
    engine::Log::once(engine::Log::Level::Warning,
                      where + "\"" + std::string(member) + "\" is missing or not a string (a web address)");
    return "";
  }
  return it->get<std::string>();
}

void open(std::string_view member) {
  const std::string url = value(member);
  if (url.empty()) return;
  // Either way the player sees the address: where the browser went, or what to type.
  if (engine::DeviceServices::current().openUrl(url))
    engine::Notices::post({"link", "UI_NOTICE_LINK_OPENED", {url}});
  else if (engine::DeviceServices::isWebAddress(url))
    engine::Notices::post({"link", "UI_NOTICE_LINK_FAILED", {url}});
}

}  // namespace MenuConfig

}  // namespace game
