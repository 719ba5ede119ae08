#pragma once
// The in-level menus' manager: it opens the pause menu in the layout that matches the gravity
// direction (on a screen that turns with the device) once the screen is clear, publishes whether any menu is on screen, and owns the
// three buttons that leave a level (Continue, Replay, Home). Those only set the fade panel's
// targets and start its fade; the load happens while the panel covers the screen.
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace game {

class UIManager : public engine::Component {
public:
  /// True while any in-level menu panel is visible; the movement, the gravity turns and the
  /// floating mover skip their frame while it is set. Written every frame, except during the
  /// player-input block and an opening cutscene.
  static inline thread_local bool UIShown = false;

  engine::Ref<engine::CanvasGroup> ui_Succeed;
  engine::Ref<engine::CanvasGroup> ui_Fail;
  /// The pause menu for gravity directions 1 and 3 (the device on its side), and for every
  /// direction on a screen that does not turn with the device.
  engine::Ref<engine::CanvasGroup> ui_Pause;
  /// The pause menu for gravity directions 0 and 2 (the device upright).
  engine::Ref<engine::CanvasGroup> ui_Pause_V;
  /// The scene's FakePanel; nothing here uses it.
  engine::ObjectRef fakeBlackPanel;
  /// The object tagged "Cutscene", when the scene has one.
  engine::ObjectRef cutscene;
  /// A pause was asked for and is not shown yet.
  bool clickPause = false;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// The fade target's art scene for Continue from build index `b`: the art of level b + 1's
  /// world. For Replay: the art of level b's world. `sceneCount` is N.
  static int continueArtScene(int b, int sceneCount);
  static int replayArtScene(int b, int sceneCount);

  /// Asks for the pause menu (shown once no menu, input block or opening cutscene is up) and
  /// plays the button sound.
  void Click_Pause();
  /// Fades to the next level, or after the last level to the logo scene; stops the ambience.
  void ContinueButton();
  /// Fades to this level again; the ambience keeps playing.
  void ReplayButton();
  /// Fades to the menu, which then opens on the level selection; stops the ambience.
  void HomeButton();

protected:
  void start() override;
  void update() override;
};

}  // namespace game
