#include "engine/engine_types.h"

namespace engine {

void registerPhysicsTypes() {}

}  // namespace engine
