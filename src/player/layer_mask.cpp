#include "player/layer_mask.h"

#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace game {

namespace {
struct GameLayer {
  int layer;
  const char* name;
};
// Scene, prefab and level files name these; the numbers only have to stay the same within a run.
constexpr GameLayer kGameLayers[] = {
    {1, "TransparentFX"}, {4, "Water"}, {8, "TrackJoint"}, {9, "Brick"},
    {10, "Trigger"},      {11, "Player"}, {12, "Box"},   {13, "Decoration"},
};
}  // namespace

void registerGameLayers() {
  for (const GameLayer& l : kGameLayers) engine::Layers::define(l.layer, l.name);
}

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
