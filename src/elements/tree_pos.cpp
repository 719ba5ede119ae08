#include "elements/tree_pos.h"

#include <algorithm>

namespace game {

void TreePos::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "moveRatio", moveRatio);
  engine::field(v, "temp", temp);
  engine::field(v, "backgroundLayers", backgroundLayers);
  engine::field(v, "player", player);
}

void TreePos::start() { player = engine::world().findWithTag("Player"); }

void TreePos::update() {
  const engine::Object* character = player.get();
  if (!character) return;
  const engine::Vec3 p = character->transform.position();
  const int layers = std::min(kLayers, static_cast<int>(backgroundLayers.size()));
  for (int k = 0; k < layers; ++k) {
    engine::Object* layer = backgroundLayers[k].get();
    if (!layer) continue;
    const float shift = moveRatio * static_cast<float>(k);
    layer->transform.setPosition(
        engine::Vec3(temp * (p.x + shift), temp * (p.y + shift), layer->transform.position().z));
  }
}

}  // namespace game
