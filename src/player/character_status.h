#pragma once
// The player character's shared state: class-level flags and the status string through which the
// movement, rotation, death, level elements, menus and cutscenes coordinate without holding
// references to each other. The component sits on the character in every level; it resets the
// state before its first frame and runs the jelly test every frame.
#include <string>

#include "engine/core/world.h"
#include "player/layer_mask.h"

namespace game {

class CharacterStatus : public engine::Component {
public:
  // Program-wide state; every level's status component resets it before its first frame.
  static inline thread_local bool onIce = false;       // the ground under the character is tagged "Ice"
  static inline thread_local bool onRope = false;      // the character rides a rope brick
  static inline thread_local bool onJelly = false;     // the ground within reach below is tagged "Jelly"
  static inline thread_local bool hitSpike = false;    // the character touched a spike in this level
  static inline thread_local bool pushingBox = false;  // the character is pushing a box
  static inline thread_local bool inWind = false;      // the character is inside a wind stream
  static inline thread_local bool canMove = true;      // false freezes the movement for the rest of the level
  static inline thread_local bool rotateLand = true;   // stood on ground since the last level turn: may steer in the air
  static inline thread_local bool onLift = false;      // the character stands on a moving lift
  static inline thread_local bool avoidInput = false;  // player control is suspended (death, cutscene, level exit)
  static inline thread_local std::string moveStatus = "Idle";  // the look that the sprite animation shows

  /// Ground within this distance below the character counts for the jelly test, world units.
  static constexpr float kJellyReach = 0.55f;
  /// How far down the jelly test looks, world units.
  static constexpr float kJellyRay = 16.0f;

  LayerMask lm;  // what the jelly test's ray sees

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets every flag to its value at program start, which is also its value at the start of
  /// each level.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// The jelly test: `onJelly` tells whether ground within 0.55 units below is tagged "Jelly";
  /// with none that close it is false.
  void OnJellyJudgement();

protected:
  void start() override;
  void update() override;
};

}  // namespace game
