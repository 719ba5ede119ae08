#include "engine/core/layers.h"

#include <array>
#include <cassert>

#include "engine/core/context.h"

namespace engine {
namespace {
using Names = std::array<std::string, kLayerCount>;

// The names every context starts with: the engine's own layers, then those that the program
// defines at start-up.
Names& defined() {
  static Names n = [] {
    Names d;
    d[Layers::kDefault] = "Default";
    d[Layers::kIgnoreRaycast] = "Ignore Raycast";
    d[Layers::kUI] = "UI";
    return d;
  }();
  return n;
}

// This context's table: the defined names and those added since (a level that needs more).
struct LayerTable {
  Names names = defined();
};
Names& table() { return Context::current().part<LayerTable>().names; }
}  // namespace

void Layers::define(int layer, std::string_view name) {
  assert(layer >= 0 && layer < kLayerCount && "Layers::define: layers are numbered 0 to 31");
  defined()[layer] = std::string(name);
  table()[layer] = std::string(name);
}

int Layers::fromName(std::string_view name) {
  auto& t = table();
  for (int i = 0; i < kLayerCount; ++i)
    if (!t[i].empty() && t[i] == name) return i;
  return -1;
}

const std::string& Layers::name(int layer) {
  static const std::string none;
  return layer >= 0 && layer < kLayerCount ? table()[layer] : none;
}

int Layers::add(std::string_view name) {
  if (int existing = fromName(name); existing >= 0) return existing;
  auto& t = table();
  for (int i = kFirstUserLayer; i < kLayerCount; ++i)
    if (t[i].empty()) {
      t[i] = std::string(name);
      return i;
    }
  return -1;
}

uint32_t Layers::mask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names)
    if (int l = fromName(n); l >= 0) m |= 1u << l;
  return m;
}

}  // namespace engine
