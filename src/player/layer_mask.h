#pragma once
// A layer mask as the game's components hold it: written in scene and prefab files as a list of
// layer names (["Brick", "Box"]) and read by ray casts as bits.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/reflect/reflect.h"

namespace game {

struct LayerMask {
  std::vector<std::string> layers;

  LayerMask() = default;
  explicit LayerMask(std::vector<std::string> names) : layers(std::move(names)) { refresh(); }

  /// The mask's bits, as last computed from `layers`.
  uint32_t bits() const { return bits_; }
  /// Recomputes the bits from `layers`; an unknown layer name is warned about once and left out.
  void refresh();

private:
  uint32_t bits_ = 0;
};

/// Names the game's object layers (bricks, triggers, the player, boxes, decoration, the box
/// tracks); called once at type registration.
void registerGameLayers();

/// Reads or writes a mask as its list of layer names (and refreshes its bits).
void field(engine::FieldVisitor& v, const char* name, LayerMask& mask);

}  // namespace game
