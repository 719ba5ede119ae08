#pragma once
// The menu root of the menu scene: starts the menu music, shows the agreement panel while no
// level has been completed, relays messages to all its children and opens the agreement's two
// web addresses.
#include <string>

#include "engine/core/world.h"

namespace game {

class MenuManager : public engine::Component {
public:
  /// The main menu panel and the agreement panel.
  engine::ObjectRef uiMenu;
  engine::ObjectRef uiPrivacy;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sends the message named `ui` to the root object and all its children.
  void ReceiveMessage(const std::string& ui);
  /// Sends "Show" to the child named "Background".
  void ShowBackground();
  void Click_PrivacyPolicy();
  void Click_UserAgreement();

protected:
  void start() override;
};

}  // namespace game
