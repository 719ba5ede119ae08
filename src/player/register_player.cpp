#include "player/register_player.h"

namespace game {

void registerPlayerTypes() {}

}  // namespace game
