/*
 * Compares the system language once at start and only logs a match with Chinese.
 */
#include "menus/language.h"

#include "engine/core/log.h"
#include "engine/platform/device_services.h"

namespace game {

void Language::start() {
  if (engine::DeviceServices::current().systemLanguage() == engine::SystemLanguage::Chinese) engine::Log::info("Chinese");
}

}  // namespace game
