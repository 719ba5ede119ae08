#pragma once
// The success menu's panel. Once it is fully shown it frees the player-input block, starts its
// background animation and shows the stars of the attempt, once (none for a level without stars).
#include "engine/core/world.h"

namespace game {

class UISucceed : public engine::Component {
public:
  /// The three star pictures; nothing here reads them.
  engine::ObjectRef star1;
  engine::ObjectRef star2;
  engine::ObjectRef star3;
  /// The background animation and the stars have been started.
  bool changeMenu = false;

  void visitFields(engine::FieldVisitor& v) override;

  /// Plays the panel animator's star state for the star counter: 1 to 4 play "SucceedStar0" to
  /// "SucceedStar3"; any other value plays nothing.
  void DisplayStars();
  /// Whether the level played has stars, taken or not.
  static bool levelHasStars();

protected:
  void update() override;
};

}  // namespace game
