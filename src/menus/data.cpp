#include "menus/data.h"

#include <algorithm>

#include "engine/platform/settings.h"

namespace game {
namespace {
// A volume from a hand-edited settings file may lie anywhere; the game plays and shows 0 to 1.
float volume(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

float Data::VolumeEffect() { return volume(engine::Settings::shared().getFloat("VolumeEffect", 1.0f)); }
void Data::VolumeEffect(float value) { engine::Settings::shared().setFloat("VolumeEffect", volume(value)); }
float Data::VolumeMusic() { return volume(engine::Settings::shared().getFloat("VolumeMusic", 0.8f)); }
void Data::VolumeMusic(float value) { engine::Settings::shared().setFloat("VolumeMusic", volume(value)); }

}  // namespace game
