#pragma once
// Marks the world selection's strip; it has no behaviour of its own.
#include "engine/core/world.h"

namespace game {

class WorldScroll : public engine::Component {};

}  // namespace game
