#pragma once
// Fills the text element on its own object with the localised text of `localTextID`: once
// before its first frame and again on the message "Localize" (sent after a change of language
// or of the key bindings). A text that names a steering action's key ("{Jump}") shows the key
// bound to it.
#include <string>

#include "engine/core/component.h"

namespace game {

class Localization : public engine::Component {
public:
  /// Identifier of the text to show.
  std::string localTextID;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the text to the current language's text of `localTextID`, empty when the table has no
  /// such identifier; a table that cannot be used leaves the text as it is.
  void Localize();

protected:
  void start() override;
};

}  // namespace game
