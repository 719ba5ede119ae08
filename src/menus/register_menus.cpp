#include "menus/register_menus.h"

namespace game {

void registerMenusTypes() {}

}  // namespace game
