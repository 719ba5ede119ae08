#include "engine/engine_types.h"

namespace engine {

void registerAnimTypes() {}

}  // namespace engine
