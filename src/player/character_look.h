#pragma once
// Chooses the character's look from how it moves and writes it to CharacterStatus::moveStatus,
// which the sprite sheet (AniPlay) shows: walking on ground, rising, falling, a short landing
// after a fall, pushing a box, and standing still. It faces the way the character last moved
// across. It only reads the movement and the world: it never changes where the character goes.
//
// The floating character has no feet to walk or land on: it stands still in the air while it
// drifts up or rests under a ceiling, and leans into its drift while a wind carries it across.
#include <string>

#include "engine/core/world.h"
#include "player/layer_mask.h"

namespace game {

class CharacterFloat;

class CharacterLook : public engine::Component {
public:
  /// Frames the landing picture stays after the character touches ground from a fall.
  static constexpr int kLandFrames = 10;
  /// Frames in the air a drop must last to end in a landing (a step down of a few frames does not).
  static constexpr int kMinAirFrames = 6;
  /// Ground this far below the character's position counts as standing for the look, world units:
  /// a little more than the movement's standing band, so that ice (which the movement does not
  /// count as ground) and the top of a jump tell apart.
  static constexpr float kStandReach = 0.55f;

  LayerMask lm;  // what the standing test's ray sees

  // Kept at run time.
  int facing = 1;       // +1 right, -1 left: the way the character last moved across
  int airFrames = 0;    // frames in the air since it last stood
  int landLeft = 0;     // frames of the landing picture still to show
  int pushSide = 0;     // +1 or -1 while a push that the box began goes that way, else 0
  std::string written;  // the status this component wrote last

  void visitFields(engine::FieldVisitor& v) override;

protected:
  void start() override;
  void update() override;

private:
  // The status of the ordinary character from its velocity (units per second, world axes),
  // whether it stands on ground that is not ice and whether anything is close below it.
  std::string choose(engine::Vec2 velocity, bool onGround, bool groundBelow);
  bool groundBelow() const;
  void show(const std::string& status);
  std::string facingStatus(const char* right, const char* left) const { return facing > 0 ? right : left; }

  engine::Ref<CharacterFloat> float_;
};

}  // namespace game
