/*
 * Enters the component types of the game flow in the engine's registry, each under a string name,
 * and binds operation names to their member functions. Types without an operation are registered
 * by name alone. The strings are separate from the C++ identifiers, so renaming a class or method
 * leaves its registered name as it was, and changing a string changes the name it is found by. The
 * last step hands on to the world and level selection, so one call covers both groups.
 */
#include "flow/register_flow.h"

#include "engine/reflect/reflect.h"
#include "flow/black_panel.h"
#include "flow/cutscene.h"
#include "flow/dont_destroy.h"
#include "flow/fake_panel.h"
#include "flow/game_ui.h"
#include "flow/level_title.h"
#include "flow/pause.h"
#include "flow/save_data.h"
#include "flow/show_n_hide.h"
#include "flow/switch_scene.h"
#include "flow/ui_detect_rotation.h"
#include "flow/ui_fail.h"
#include "flow/ui_manager.h"
#include "flow/ui_pause.h"
#include "flow/ui_succeed.h"

namespace game {

void registerFlowTypes() {
  engine::Registry& r = engine::Registry::instance();
  r.add<SaveData>("SaveData")
      .op("InitLevels", &SaveData::InitLevels)
      .op("LoadGame", &SaveData::LoadGame)
      .op("SaveGame", &SaveData::SaveGame);
  // Scene loading and fade panels
  r.add<BlackPanel>("BlackPanel")
      .op("ToLevelOrMain", &BlackPanel::ToLevelOrMain)
      .op("CanNotMove", &BlackPanel::CanNotMove)
      .op("CanMove", &BlackPanel::CanMove)
      .op("BlackPanelDisappear", &BlackPanel::BlackPanelDisappear);
  // FakePanelShow is the one operation bound for this type; the fades of BlackPanel are bound
  // separately above.
  r.add<FakePanel>("FakePanel").op("FakePanelShow", &FakePanel::FakePanelShow);
  // The logo animation reaches this operation at its end, so the string has to match the name it
  // calls.
  r.add<SwitchScene>("SwitchScene").op("LogoSceneToMain", &SwitchScene::LogoSceneToMain);
  r.add<DontDestroy>("DontDestroy");
  // In-level menus
  r.add<ShowNHide>("ShowNHide").op("Show", &ShowNHide::Show).op("Hide", &ShowNHide::Hide);
  r.add<UIManager>("UIManager")
      .op("Click_Pause", &UIManager::Click_Pause)
      .op("ContinueButton", &UIManager::ContinueButton)
      .op("ReplayButton", &UIManager::ReplayButton)
      .op("HomeButton", &UIManager::HomeButton);
  r.add<UIPause>("UIPause").op("ResumeButton", &UIPause::ResumeButton);
  r.add<UIFail>("UIFail");
  r.add<UISucceed>("UISucceed").op("DisplayStars", &UISucceed::DisplayStars);
  r.add<GameUI>("GameUI").op("ShowSucceedUI", &GameUI::ShowSucceedUI);
  // Pause and LevelTitle have no operations: their work is driven by their own update overrides.
  r.add<Pause>("Pause");
  r.add<LevelTitle>("LevelTitle");
  // Rotate-device prompt
  r.add<UIDetectRotation>("UIDetectRotation")
      .op("InitPanel", &UIDetectRotation::InitPanel)
      .op("StartDetection", &UIDetectRotation::StartDetection)
      .op("EndDetection", &UIDetectRotation::EndDetection)
      .op("ContinueLevel", &UIDetectRotation::ContinueLevel)
      .op("ReplayLevel", &UIDetectRotation::ReplayLevel)
      .op("ShowPanleContinue", &UIDetectRotation::ShowPanleContinue)
      .op("ShowPanleReplay", &UIDetectRotation::ShowPanleReplay);
  // Cutscenes
  r.add<Cutscene>("Cutscene")
      .op("PlayCutScene", &Cutscene::PlayCutScene)
      .op("Click_Skip", &Cutscene::Click_Skip)
      .op("FinishAnimation", &Cutscene::FinishAnimation)
      .op("ToLevel1", &Cutscene::ToLevel1);
  // Kept inside this function so that a caller who registers the flow types cannot leave out the
  // selection screens.
  registerSelectionTypes();
}

}  // namespace game
