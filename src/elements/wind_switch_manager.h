#pragma once
// The two groups of wind bricks of a floating level and their switches, on the character. A
// group is on or off; the looks of its bricks and switches, the bricks' streams and their
// visible wind follow at once.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace game {

class WindSwitchManager : public engine::Component {
public:
  std::vector<engine::ObjectRef> switchTypeA, switchTypeB;  // the switches of each group
  std::vector<engine::ObjectRef> brickTypeA, brickTypeB;    // the wind bricks of each group
  std::string switchAOnTex, switchAOffTex, switchBOnTex, switchBOffTex;  // switch looks
  std::string brickAOnTex, brickAOffTex, brickBOnTex, brickBOffTex;      // brick looks
  bool switchAOn = false;  // group A is on; as authored, the state at level start
  bool switchBOn = false;  // group B is on

  void visitFields(engine::FieldVisitor& v) override;

  /// Toggles group A (`isSwitchA`) or group B.
  void TurnSwitches(bool isSwitchA);
  /// Puts group A (`isA`) or B into the on state: on-looks, wind shown, streams switched on.
  void SetOn(bool isA);
  /// Puts group A (`isA`) or B into the off state.
  void SetOff(bool isA);
  /// Applies the authored states; a group without bricks is left as authored.
  void initSwitches();

protected:
  void start() override;

private:
  void apply(bool isA, bool on);
};

}  // namespace game
