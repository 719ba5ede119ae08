/*
 * Reads and writes both volumes straight through the shared settings store, keeping no copy here;
 * staying within 0 to 1 is left to the caller.
 */
#include "menus/data.h"

#include "engine/platform/settings.h"

namespace game {

float Data::VolumeEffect() { return engine::Settings::shared().getFloat("VolumeEffect", 1.0f); }
void Data::VolumeEffect(float value) { engine::Settings::shared().setFloat("VolumeEffect", value); }
float Data::VolumeMusic() { return engine::Settings::shared().getFloat("VolumeMusic", 0.8f); }
void Data::VolumeMusic(float value) { engine::Settings::shared().setFloat("VolumeMusic", value); }

}  // namespace game
