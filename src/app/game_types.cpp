#include "app/game_types.h"

namespace app {

void registerGameTypes() {
  // The game's subsystems add their registration calls here as they come.
}

}  // namespace app
