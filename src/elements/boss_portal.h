#pragma once
// The boss portal: the boss brought into it completes the level. The character's stars are
// recorded as at the exit portal and the save file rewritten at once; in the final level the
// closing cutscene plays first, the boss and the portal's first two children vanish after 2 s
// and the success menu follows after 9.5 s, otherwise the success menu shows at once. A boss
// arriving after the character died is ignored.
#include "engine/physics/collider.h"
#include "flow/save_data.h"
#include "levels/scene_layout.h"

namespace game {

class BossPortal : public engine::Component, public engine::TriggerHandler {
public:
  /// Build index of the final level's scene, and the times of its closing sequence (seconds).
  static constexpr int kFinalLevelScene = layout::kLastLevelScene;
  static constexpr float kCutsceneSeconds = 9.5f;
  static constexpr float kHideBossSeconds = 2.0f;
  /// The prefab of the closing cutscene, placed by the portal when the final level has none.
  static constexpr const char* kEndingCutscenePrefab = "ending_cutscene";

  engine::Ref<SaveData> save;  // the run's save data, found before the first frame

  void visitFields(engine::FieldVisitor& v) override;

  /// Deactivates the boss and this portal's first and second child.
  void HideBoss();
  /// Shows the success menu (the object tagged "UISucceed") and its stars.
  void ShowSucceedMenu();

  void onTriggerEnter(engine::Collider& other) override;

protected:
  void start() override;
};

}  // namespace game
