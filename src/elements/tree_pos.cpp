#include "elements/tree_pos.h"

#include <algorithm>

#include "player/gravity_ctrl.h"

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
  // Around the root of the map section the character is in (the world origin in a level of one
  // section), so that the background stands behind every section the camera moves to.
  const engine::Object* section = GravityCtrl::currentMap.get();
  const engine::Vec3 o = section ? section->transform.position() : engine::Vec3(0.0f);
  const engine::Vec3 p = character->transform.position() - o;
  const int layers = std::min(kLayers, static_cast<int>(backgroundLayers.size()));
  for (int k = 0; k < layers; ++k) {
    engine::Object* layer = backgroundLayers[k].get();
    if (!layer) continue;
    const float shift = moveRatio * static_cast<float>(k);
    layer->transform.setPosition(
        engine::Vec3(o.x + temp * (p.x + shift), o.y + temp * (p.y + shift), layer->transform.position().z));
  }
}

}  // namespace game
