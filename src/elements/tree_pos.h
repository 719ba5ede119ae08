#pragma once
// Parallax of the background: seven background layers follow the character at `temp` times its
// position (from the root of the map section it is in), layer k shifted by `moveRatio` * k
// before scaling.
#include <vector>

#include "engine/core/world.h"

namespace game {

class TreePos : public engine::Component {
public:
  /// The layers moved: exactly the first seven.
  static constexpr int kLayers = 7;

  float moveRatio = 0.1f;                         // per-layer offset step
  float temp = 0.3f;                              // parallax factor
  std::vector<engine::ObjectRef> backgroundLayers;  // the layers; the first seven move
  engine::ObjectRef player;                       // the character, found before the first frame

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void start() override;
  void update() override;

private:
  // The layers' parent matrix last inverted, and its inverse.
  bool inverted_ = false;
  glm::mat4 invertedMatrix_{1.0f};
  glm::mat4 inverse_{1.0f};
};

}  // namespace game
