/*
 * Turns a list of layer names into the bit mask that ray casts take, recomputing it whenever the
 * list is visited as a field.
 */
#include "player/layer_mask.h"

#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace game {

void LayerMask::refresh() {
  bits_ = 0;
  for (const std::string& name : layers) {
    const int layer = engine::Layers::fromName(name);
    if (layer < 0) {
      engine::Log::once(engine::Log::Level::Warning, "layer mask: there is no layer named \"" + name + "\"");
      continue;
    }
    // Layers 3 and 5 give 8 | 32 = 40; a name listed twice changes nothing.
    bits_ |= 1u << layer;
  }
}

void field(engine::FieldVisitor& v, const char* name, LayerMask& mask) {
  engine::field(v, name, mask.layers);
  mask.refresh();
}

}  // namespace game
