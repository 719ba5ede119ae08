#pragma once
// The agreement panel of the menu scene and its disagree panel: agree hands over to the main
// menu, disagree to the disagree panel, which quits or goes back to the agreement. Each switch
// makes the leaving panel non-interactive at once, fades it out over 0.5 s, then fades the
// arriving panel in over 0.5 s (taking the pointer and the keys at once).
#include "engine/core/world.h"
#include "levels/scene_layout.h"

namespace engine {
class CanvasGroup;
}

namespace game {

class UIMain : public engine::Component {
public:
  /// The build index just before the first level's scene: level record r is scene
  /// LevelSelctNo + 1 + r.
  static constexpr int LevelSelctNo = layout::kFirstLevelScene - 1;
  /// Seconds each half of a panel switch takes.
  static constexpr float kSwitchTime = 0.5f;

  engine::Ref<engine::CanvasGroup> disagreePanel;
  engine::Ref<engine::CanvasGroup> uiMenu;
  // Declared for authored data; nothing reads or writes them.
  bool pressed = false;
  bool showMenu = false;
  float showSpeed = 0;
  bool canmove = false;
  /// The agreement panel's own UI group, taken when the component is created.
  engine::Ref<engine::CanvasGroup> canvasGroup;

  void visitFields(engine::FieldVisitor& v) override;

  void Click_AgreementYes();
  void Click_AgreementNo();
  /// Quits the program.
  void Click_DisagreePanelConfirm();
  void Click_DisagreePanelCancel();

  /// The switch from one panel to another used by the three buttons above.
  static void SwitchPanel(engine::CanvasGroup* leaving, engine::CanvasGroup* arriving);

protected:
  void awake() override;
};

}  // namespace game
