#include "menus/menu_config.h"

#include "engine/core/log.h"
#include "engine/core/notices.h"
#include "engine/platform/device_services.h"
#include "flow/content_config.h"

namespace game {

namespace MenuConfig {

std::string value(std::string_view member) {
  const std::filesystem::path file = ContentConfig::defaultFile();
  std::string problem;
  const std::optional<std::string> url = ContentConfig::string(file, member, problem);
  if (!url) {
    engine::Log::once(engine::Log::Level::Warning, file.string() + ": " + problem + "; the menus have no such web address");
    return "";
  }
  return *url;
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
