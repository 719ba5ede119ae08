#pragma once
// A JSON picture of the world: every object of the loaded scenes with its components' fields.
#include <cstdint>
#include <string>

#include "engine/reflect/json_fields.h"

namespace engine {

/// Every object (path, name, tag, layer, active, world position, Euler angles) with every
/// component's type, enabled flag and reflected fields; references as paths.
Json dumpWorld();
/// A stable 64-bit hash (FNV-1a) of a JSON value's compact text.
uint64_t hashJson(const Json& j);

}  // namespace engine
