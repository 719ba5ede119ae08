#include "engine/engine_types.h"

namespace engine {

void registerPlatformTypes() {}

}  // namespace engine
