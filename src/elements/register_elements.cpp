#include "elements/register_elements.h"

namespace game {

void registerElementsTypes() {}

}  // namespace game
