#include "engine/engine_types.h"

namespace engine {

// Input has no component types: its state lives in the InputSystem and is read through Input.
void registerInputTypes() {}

}  // namespace engine
