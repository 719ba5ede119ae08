#include "engine/engine_types.h"

namespace engine {

void registerAudioTypes() {}

}  // namespace engine
