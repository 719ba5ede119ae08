#pragma once
// The fade panel through which every change of scene but two happens, and the scene layout it
// loads by. A menu button sets the targets, then plays the panel's "BlackPanelShow" animation;
// while the screen is covered the animation calls ToLevelOrMain, which marks the entered level
// in the save data, writes the save file and requests the loads. The panel's parent object is
// kept alive, so the same animation goes on to uncover the new scene.
// The scenes it loads are those of the scene layout (levels/scene_layout.h).
#include "engine/core/world.h"
#include "flow/save_data.h"
#include "levels/scene_layout.h"

namespace game {

class BlackPanel : public engine::Component {
public:
  /// Build index to load when the fade is started from a level: 0, 1 or a level's 3 to 92.
  static inline thread_local int levelToLoad = 0;
  /// Art scene to add after `levelToLoad`.
  static inline thread_local int artSceneToLoad = 0;
  /// True: the next load from a level replaces everything; false: the object tagged "Scene"
  /// (the background on screen) is carried over and no art scene is added.
  static inline thread_local bool shouldDestroyScene = false;

  /// Seconds after a load of the logo or the menu before the old panel goes away.
  static constexpr float kDisappearDelay = 0.25f;

  /// The one save-data holder, found at start.
  engine::Ref<SaveData> save;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// Requests the loads for the fade's targets, by the active scene (the menu, a level or the
  /// intro); called by the fade animation while the screen is covered.
  void ToLevelOrMain();
  /// Called by the fade animation as it starts covering; does nothing.
  void CanNotMove();
  /// Called by the fade animation once the new scene shows: in a level, no key or stick reads
  /// as held and the character's velocity is zero; elsewhere nothing.
  void CanMove();
  /// Sends "Show" to the level selection and "Hide" to the main screen (each when present),
  /// then destroys the panel's parent: the menu just loaded brings its own panel.
  void BlackPanelDisappear();

protected:
  void start() override;

private:
  /// The kept-alive object: the panel's parent, or the panel itself when it has none.
  engine::Object& holder();
  /// Marks `record` as the entered level in the save data and writes the save file.
  void selectRecord(int record);
};

/// Plays the fade on the object tagged "BlackPanel"; false when there is none to play.
bool startFade();

}  // namespace game
