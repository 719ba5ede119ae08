/*
 * Maps layer numbers 0 to 31 to names and back, and turns names into bit masks. The functions
 * share one table, built on first use, where an empty entry means an unnamed layer; names that add
 * puts there stay for the rest of the run.
 */
#include "engine/core/layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, 32>& table() {
  static std::array<std::string, 32> t = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    n[8] = "TrackJoint";
    n[9] = "Brick";
    n[10] = "Trigger";
    n[11] = "Player";
    n[12] = "Box";
    n[13] = "Decoration";
    return n;
  }();
  return t;
}
}  // namespace

int Layers::fromName(std::string_view name) {
  auto& t = table();
  for (int i = 0; i < 32; ++i)
    if (!t[i].empty() && t[i] == name) return i;
  return -1;
}

const std::string& Layers::name(int layer) {
  static const std::string none;
  return layer >= 0 && layer < 32 ? table()[layer] : none;
}

int Layers::add(std::string_view name) {
  if (int existing = fromName(name); existing >= 0) return existing;
  auto& t = table();
  // Numbers below 8 are not handed out, even the unnamed 3, 6 and 7; the first free one here is
  // 14.
  for (int i = 8; i < 32; ++i)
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
