/*
 * Adds AudioSource to the type registry under the name "AudioSource".
 */
#include "engine/audio/audio_source.h"
#include "engine/engine_types.h"

namespace engine {

void registerAudioTypes() { Registry::instance().add<AudioSource>("AudioSource"); }

}  // namespace engine
