#pragma once
// The movement of the player character in ordinary levels. Every frame it reads the touch
// steering, tests the ground, works out a velocity from walking, jumping, ice sliding and
// gravity, and moves the character controller by it. Movement is in world axes and gravity
// always pulls toward world down: turning gravity turns the level around the character, and this
// component only notices the new gravity direction and skips that frame.
#include "engine/anim/animator.h"
#include "engine/anim/particle_effect.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "engine/physics/character_controller.h"
#include "player/layer_mask.h"

namespace game {

class DeathEvent;

class CharacterMovement : public engine::Component {
public:
  // Ground within this band below the character's position counts as standing, world units.
  static constexpr float kStandMin = 0.45f;
  static constexpr float kStandMax = 0.51f;
  static constexpr float kGroundRay = 16.0f;
  // Reach of the ice slide's wall test from the position and of the wall push from the foot.
  static constexpr float kIceWallReach = 0.51f;
  static constexpr float kWallPushReach = 0.45f;
  // Reach of the ceiling test from the position.
  static constexpr float kCeilingReach = 0.45f;
  // Frames that must pass before the jump dust and sound play again.
  static constexpr int kJumpEffectFrames = 20;

  // Authored, with their defaults.
  float moveSpeed = 2.3f;   // walking speed, units per second
  float slideSpeed = 8;     // sliding speed on ice, units per second
  float jumpSpeed = 6;      // upward speed given by a jump
  float gravity = 18;       // downward acceleration, units per second squared
  float hitDown = 1.5f;     // downward speed given when the head hits a ceiling
  engine::Ref<engine::ParticleEffect> dust;   // played on a jump
  engine::Ref<engine::AudioSource> jumpSound; // played on a jump
  LayerMask lm;             // what every ray of this component sees

  // Found or kept at run time.
  engine::Ref<engine::CharacterController> controller;
  engine::Ref<engine::Animator> mAni;
  engine::ObjectRef foot;   // the child named "Foot"
  int gDir = 3;             // the gravity direction seen in the last frame
  int jumpDelay = 0;        // frame at which the jump effects last played; 0 = never
  engine::Touch touch0, touch1;  // kept by DecideJump
  float edgeLeft = 0, edgeRight = 0;  // screen-zone edges in pixels, set by DecideMoveDir

  // Program-wide state.
  /// The movement of the current level, set when it wakes.
  static inline thread_local engine::Ref<CharacterMovement> instance;
  static inline thread_local engine::Vec2 moveDirection{0.0f};  // the character's velocity, units per second
  static inline thread_local bool onGround = true;    // stands on ground that is not ice
  static inline thread_local bool canRotate = false;  // stands still on ground or ice: the level may turn

  /// The movement of the current level, or null.
  static CharacterMovement* Instance();

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// Gives the jump speed; plays the dust and the jump sound on the first jump and then only
  /// when at least kJumpEffectFrames frames have passed since they last played.
  void Jump();
  /// The ground test: ground in the standing band sets `rotateLand` and either `onIce` (ground
  /// tagged "Ice") or `onGround`; anything else clears both.
  void OnGroundJudgement();
  /// The ceiling test: something within kCeilingReach above turns the vertical speed into
  /// -hitDown and hands the character back to the level root.
  void HitDown();
  /// Screen-zone steering from one touch (left, middle and right thirds of the screen as held).
  void DecideMoveDir(const engine::Touch& touch);
  /// Screen-zone jump: two touches in the two outer thirds jump.
  void DecideJump();

protected:
  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

private:
  bool wallWithin(engine::Vec3 from, float dx, float reach) const;
  void playJumpEffects();

  engine::Ref<DeathEvent> death_;
};

}  // namespace game
