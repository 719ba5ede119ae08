#pragma once
// The touch steering of a level: the move and jump panels report drags and presses here, and the
// movement reads a walking direction (`moveDir`) and a short-lived jump request (`jump`) every
// frame. The panels come in four groups, one per orientation of the level; only the group of the
// current orientation (`direction`) is active.
//
// That holds where the screen turns with the device (a phone): the thumbs' places and what is
// right on the screen turn with the level. A desktop screen does not turn, so there the group and
// the drag mapping of the orientation the level started in stay, whatever `direction` says:
// dragging right walks right on screen and the panels stay where they are.
#include <vector>

#include "engine/core/world.h"

namespace game {

class MovePanelManager : public engine::Component {
public:
  /// How long a jump press stays requested, seconds of game time.
  static constexpr float kJumpSeconds = 0.1f;

  /// The level's manager, set when it wakes.
  static inline thread_local engine::Ref<MovePanelManager> instance;
  /// The level's manager, or null when the level has none.
  static MovePanelManager* Instance();

  int direction = 0;  // orientation of the panels, 0 to 3; authored to match the active group
  std::vector<engine::ObjectRef> movePanelGroups;  // index = orientation; four of them
  int moveDir = 0;    // walking direction for the movement: -1, 0 or +1 (sign of world x)
  bool jump = false;  // true for kJumpSeconds after a jump press

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  int MoveDirection() const { return moveDir; }
  bool Jump() const { return jump; }

  /// The orientation that the panels and the drag mapping follow: `direction` where the screen
  /// turns with the device, else the one the level started in.
  int screenDirection() const;
  /// Sets `moveDir` from a drag vector in pixels (current position minus where the drag began),
  /// by screenDirection(); a zero component counts as the negative side.
  void DragToMove(engine::Vec2 dir);
  /// Requests a jump, the same as a press on a jump panel.
  void ClickToJump();
  /// Stops walking.
  void StopMove();
  /// Wraps `direction` into 0..3 (4 to 0, -1 to 3) and activates exactly the group of
  /// screenDirection().
  void SwitchMovePanel();
  /// Turns the panels with the level: `direction` plus or minus one, then SwitchMovePanel.
  void RotateToRight();
  void RotateToLeft();
  /// Clears `jump` kJumpSeconds from now; each call waits on its own.
  void StartDisableJumpDelay();

protected:
  void awake() override;
  void onDestroy() override;

private:
  engine::Routine DisableJumpDelay();

  int startDirection_ = 0;  // `direction` as authored, the orientation the level starts in
};

}  // namespace game
