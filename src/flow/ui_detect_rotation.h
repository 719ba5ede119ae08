#pragma once
// The rotate-device prompt of a level's menu layer. When the level starts, and when the player
// continues or replays through it, it tests the device tilt; a device that is not held upright
// gets a picture of a phone that turns with the device, until the device is upright and level.
// It opens beyond 0.15 g sideways (or when not upright) but closes only within 0.05 g, so a
// device held slightly off upright neither opens nor closes it. Its object is a child of the
// object with the UIManager.
#include "engine/core/world.h"

namespace game {

class UIDetectRotation : public engine::Component {
public:
  /// Sideways tilt beyond which the prompt opens, and within which it closes, in g.
  static constexpr float kOpenTilt = 0.15f;
  static constexpr float kCloseTilt = 0.05f;
  /// Acceleration along the screen above which the device is not upright, in g.
  static constexpr float kUpright = -0.5f;

  /// The child "RotationPhone" (the phone picture, turned with the device).
  engine::ObjectRef rotatePhone;
  /// The child "BackgroundPhone" (the picture behind it).
  engine::ObjectRef backPhone;
  /// The prompt is showing and follows the device.
  bool needDetection = false;

  void visitFields(engine::FieldVisitor& v) override;

  /// Switches both pictures off.
  void InitPanel();
  /// The tilt test: a device turned sideways or not upright opens the prompt, otherwise it hides.
  void StartDetection();
  /// Plays "UIDetectRHide" on this object's animator.
  void EndDetection();
  /// ContinueButton of the UIManager on the parent object, then the tilt test.
  void ContinueLevel();
  /// ReplayButton of that UIManager, then the tilt test.
  void ReplayLevel();
  /// Play "UIDetectRShow" and "UIDetectRShowR".
  void ShowPanleContinue();
  void ShowPanleReplay();

protected:
  void start() override;
  void update() override;

private:
  void play(const char* state);
  void logPhoneState();
};

}  // namespace game
