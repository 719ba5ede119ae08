#include "engine/engine_types.h"

namespace engine {

void registerUiTypes() {}

}  // namespace engine
