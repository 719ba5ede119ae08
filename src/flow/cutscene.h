#pragma once
// A cutscene: an animation played over a scene while the player's input is blocked. It plays
// as soon as its scene starts (`playOnStart`) or when another component starts it (the boss
// portal starts the ending). Every cutscene but the ending can be skipped: the first key press
// or touch shows the "Skip" control for 3 seconds, and "Cancel" pressed in that window (after
// its first 0.3 s) or the control itself ends the cutscene 0.3 seconds later. The intro
// cutscene of scene 2 ends by loading the first level. The component sits on the object tagged
// "Cutscene", which carries the cutscene's animator (bool parameter "play").
#include "engine/core/world.h"
#include "levels/scene_layout.h"

namespace game {

class Cutscene : public engine::Component {
public:
  /// The scene whose cutscene (the ending) cannot be skipped, and the intro's scene.
  static constexpr int kEndingScene = layout::kLastLevelScene;
  static constexpr int kIntroScene = layout::kIntroScene;
  /// How long the skip window stays open, and how long after its opening "Cancel" counts.
  static constexpr float kSkipWindow = 3.0f;
  static constexpr float kSkipDelay = 0.3f;
  /// Seconds from a skip to the end of the cutscene.
  static constexpr float kSkipEnd = 0.3f;

  /// Play as soon as the scene starts.
  bool playOnStart = false;
  /// Seconds from the start of play to the end when played on start; 0: no end by itself.
  float waitTime = 0;
  /// The skip window is open.
  bool pressSkip = false;
  /// Seconds since the skip window opened.
  float pressedTime = 0;
  /// The child named "Skip", when the cutscene has one.
  engine::ObjectRef skipUI;

  void visitFields(engine::FieldVisitor& v) override;

  /// Blocks player input, sets the animator's "play" to true and, when `time` is not 0, ends
  /// the cutscene `time` seconds (scaled) from now.
  void PlayCutScene(float time);
  /// Ends the cutscene 0.3 s from now, instead of any end already scheduled.
  void Click_Skip();
  /// Frees player input and deactivates the cutscene's object; in scene 2, loads level 1.
  void FinishAnimation();
  /// Loads the first level of world 0 with the shared scene and world 0's art scene.
  void ToLevel1();

protected:
  void start() override;
  void update() override;

private:
  void setSkipShown(bool shown);
};

}  // namespace game
