#include "elements/tree_pos.h"

#include <algorithm>
#include <cstring>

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
  // The layers share a parent: its world matrix is worked out once a step (again only for a
  // layer with another parent), and inverted only when it moved. The arithmetic is
  // Transform::position and setPosition's own, so the layers land where those would put them,
  // to the bit.
  const engine::Transform* parentOfLast = nullptr;
  glm::mat4 parentMatrix(1.0f);
  for (int k = 0; k < layers; ++k) {
    engine::Object* layer = backgroundLayers[k].get();
    if (!layer) continue;
    engine::Transform& t = layer->transform;
    const engine::Transform* parent = t.parent();
    if (parent != parentOfLast) {
      parentOfLast = parent;
      if (parent) {
        parentMatrix = parent->localToWorldMatrix();
        if (!inverted_ || std::memcmp(&parentMatrix, &invertedMatrix_, sizeof parentMatrix) != 0) {
          inverted_ = true;
          invertedMatrix_ = parentMatrix;
          inverse_ = glm::inverse(parentMatrix);
        }
      }
    }
    const float shift = moveRatio * static_cast<float>(k);
    const float z = parent ? engine::Vec3(parentMatrix * engine::Vec4(t.localPosition, 1.0f)).z : t.localPosition.z;
    const engine::Vec3 world(o.x + temp * (p.x + shift), o.y + temp * (p.y + shift), z);
    t.localPosition = parent ? engine::Vec3(inverse_ * engine::Vec4(world, 1.0f)) : world;
  }
}

}  // namespace game
