#include "engine/engine_types.h"

namespace engine {

// The platform module is services only (data folder, files, settings, crypto, device); it has
// no component types.
void registerPlatformTypes() {}

}  // namespace engine
