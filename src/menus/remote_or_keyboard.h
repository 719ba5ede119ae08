#pragma once
// Shows the control hints of the device used last: each hint holder may have a child
// "Remote" and a child "Keyboard", and exactly one of the two is shown. The choice is shared
// by every screen for the whole run; keyboard hints come first.
#include <vector>

#include "engine/core/world.h"

namespace game {

class RemoteOrKeyboard : public engine::Component {
public:
  /// True: remote-control hints; false: keyboard hints.
  static thread_local bool isRemote;
  std::vector<engine::ObjectRef> keyObject;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// Shows each holder's "Remote" child exactly when `isRemote`, its "Keyboard" child otherwise.
  void SetHint();

protected:
  void start() override;
  void update() override;
};

}  // namespace game
