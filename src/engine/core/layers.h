#pragma once
// Named object layers (0..31) and layer masks by name. Ray casts and the character controller
// filter colliders by their object's layer. The engine names its own three layers; the program
// defines the rest of its names at start-up, and every session starts from those.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

constexpr int kLayerCount = 32;

namespace Layers {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;
constexpr int kUI = 5;
/// Layers from this one on are free for the program's own names.
constexpr int kFirstUserLayer = 8;
constexpr uint32_t kAll = 0xFFFFFFFFu;
/// The default ray mask: every layer but "Ignore Raycast".
constexpr uint32_t kDefaultRaycast = ~(1u << kIgnoreRaycast);

/// Names `layer` (0..31) for this session and every later one: the program's layers, defined
/// once at start-up before anything reads them.
void define(int layer, std::string_view name);
/// The layer with that name, or -1.
int fromName(std::string_view name);
/// The name of a layer, or "" for an unnamed one.
const std::string& name(int layer);
/// Names a free layer for this session (a level that needs more); returns its number, or -1
/// when all are taken.
int add(std::string_view name);
/// The mask of the named layers; unknown names are ignored.
uint32_t mask(std::initializer_list<std::string_view> names);
}  // namespace Layers

}  // namespace engine
