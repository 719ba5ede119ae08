#pragma once
// The fade panel through which every change of scene but two happens, and the scene layout it
// loads by. A menu button sets the targets, then plays the panel's "BlackPanelShow" animation;
// while the screen is covered the animation calls ToLevelOrMain, which marks the entered level
// in the save data, writes the save file and requests the loads. The panel's parent object is
// kept alive, so the same animation goes on to uncover the new scene.
//
// Scene layout by build index, N the number of scenes in the build (100): 0 logo, 1 menu,
// 2 intro cutscene, 3 to 92 the levels (record i is scene i + 3), N - 7 unused, N - 6 to N - 2
// the background art of the worlds, N - 1 the shared in-level scene. The art and shared scenes
// are always computed from N.
#include "engine/core/world.h"
#include "flow/save_data.h"

namespace game {

class BlackPanel : public engine::Component {
public:
  /// Build index to load when the fade is started from a level: 0, 1 or a level's 3 to 92.
  static inline int levelToLoad = 0;
  /// Art scene to add after `levelToLoad`.
  static inline int artSceneToLoad = 0;
  /// True: the next load from a level replaces everything; false: the object tagged "Scene"
  /// (the background on screen) is carried over and no art scene is added.
  static inline bool shouldDestroyScene = false;

  /// Build index of the first level's scene (record 0).
  static constexpr int kFirstLevelScene = 3;
  /// Seconds after a load of the logo or the menu before the old panel goes away.
  static constexpr float kDisappearDelay = 0.25f;

  /// The one save-data holder, found at start.
  engine::Ref<SaveData> save;

  void visitFields(engine::FieldVisitor& v) override;

  /// The background art scene of world 0 to 5 in a build of `sceneCount` scenes: worlds 0 and 2
  /// share N - 6; 1 is N - 5, 3 N - 4, 4 N - 3, 5 N - 2.
  static int artSceneOfWorld(int world, int sceneCount);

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
