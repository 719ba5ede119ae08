/*
 * Runs the registration function of each engine module in one fixed, explicit order.
 */
#include "engine/engine_types.h"

namespace engine {

void registerEngineTypes() {
  registerPhysicsTypes();
  registerInputTypes();
  registerAnimTypes();
  registerUiTypes();
  registerAudioTypes();
  registerTweenTypes();
  registerPlatformTypes();
}

}  // namespace engine
