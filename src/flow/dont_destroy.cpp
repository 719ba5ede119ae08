/*
 * Marks its object as kept alive when the component awakes.
 */
#include "flow/dont_destroy.h"

namespace game {

void DontDestroy::awake() { engine::world().keepAlive(object()); }

}  // namespace game
