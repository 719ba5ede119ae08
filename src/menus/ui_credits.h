#pragma once
// The credits panel (tagged "UICredits"): two links, the community chat group and the store
// page, and a back button that hands over to the main menu panel.
#include "engine/core/world.h"

namespace game {

class UICredits : public engine::Component {
public:
  bool showMenu = false;
  /// The cross-fade timer, seconds.
  float showSpeed = 0;

  void visitFields(engine::FieldVisitor& v) override;

  void BackButton();
  void Click_QQGroup();
  void Click_Steam();

protected:
  void start() override;
  void update() override;
};

}  // namespace game
