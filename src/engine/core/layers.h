#pragma once
// Named object layers (0..31) and layer masks by name. Ray casts and the character controller
// filter colliders by their object's layer.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

namespace Layers {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;
constexpr int kUI = 5;
constexpr int kTrackJoint = 8;
constexpr uint32_t kAll = 0xFFFFFFFFu;
/// The default ray mask: every layer but "Ignore Raycast".
constexpr uint32_t kDefaultRaycast = ~(1u << kIgnoreRaycast);

/// The layer with that name, or -1.
int fromName(std::string_view name);
/// The name of a layer, or "" for an unnamed one.
const std::string& name(int layer);
/// Names a free layer (for levels that need more); returns its number, or -1 when all are taken.
int add(std::string_view name);
/// The mask of the named layers; unknown names are ignored.
uint32_t mask(std::initializer_list<std::string_view> names);
}  // namespace Layers

}  // namespace engine
