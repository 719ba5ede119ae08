#include "engine/engine_types.h"

namespace engine {

void registerInputTypes() {}

}  // namespace engine
