#include "engine/engine_types.h"

namespace engine {

void registerTweenTypes() {}

}  // namespace engine
