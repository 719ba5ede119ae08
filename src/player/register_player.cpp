/*
 * Enters the player components in the engine's registry, each under a string name, and ties
 * operation names to member functions so that they can be called by name. The names are separate
 * from the C++ identifiers: renaming a method leaves its string as it was, and changing a string
 * breaks whatever refers to it.
 */
#include "player/register_player.h"

#include "engine/reflect/reflect.h"
#include "player/ani_play.h"
#include "player/camera_fit.h"
#include "player/character_float.h"
#include "player/character_look.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/death_event.h"
#include "player/desktop_steering.h"
#include "player/float_death.h"
#include "player/gravity_ctrl.h"
#include "player/map_manager.h"
#include "player/move_panel.h"
#include "player/move_panel_manager.h"
#include "player/rotate_ctrl.h"
#include "player/test_rotation.h"
#include "player/test_touch.h"

namespace game {

void registerPlayerTypes() {
  engine::Registry& r = engine::Registry::instance();
  r.add<CharacterStatus>("CharacterStatus").op("OnJellyJudgement", &CharacterStatus::OnJellyJudgement);
  r.add<CharacterMovement>("CharacterMovement")
      .op("Jump", &CharacterMovement::Jump)
      .op("OnGroundJudgement", &CharacterMovement::OnGroundJudgement)
      .op("HitDown", &CharacterMovement::HitDown)
      .op("DecideJump", &CharacterMovement::DecideJump);
  // Called by name, these turns skip the checks in TiltTest, and DealRotation alone freezes
  // without releasing.
  r.add<GravityCtrl>("GravityCtrl")
      .op("RotateToRight", &GravityCtrl::RotateToRight)
      .op("RotateToLeft", &GravityCtrl::RotateToLeft)
      .op("DealRotation", &GravityCtrl::DealRotation);
  r.add<MapManager>("MapManager");
  r.add<TestRotation>("TestRotation");
  r.add<RotateCtrl>("RotateCtrl")
      .op("RotateToRight", &RotateCtrl::RotateToRight)
      .op("RotateToLeft", &RotateCtrl::RotateToLeft)
      .op("LocateCharacter", &RotateCtrl::LocateCharacter);
  r.add<CameraFit>("CameraFit");
  // RotateCtrl already moves the panels during a level turn, so calling these turns as well would
  // shift them twice.
  r.add<MovePanelManager>("MovePanelManager")
      .op("ClickToJump", &MovePanelManager::ClickToJump)
      .op("StopMove", &MovePanelManager::StopMove)
      .op("SwitchMovePanel", &MovePanelManager::SwitchMovePanel)
      .op("RotateToRight", &MovePanelManager::RotateToRight)
      .op("RotateToLeft", &MovePanelManager::RotateToLeft)
      .op("DisableJumpDelay", &MovePanelManager::StartDisableJumpDelay);
  r.add<MovePanel>("MovePanel");
  r.add<TestTouch>("TestTouch");
  r.add<AniPlay>("AniPlay");
  r.add<CharacterLook>("CharacterLook");
  // FloatDeath registers a ShowUIFail of its own below; the component type tells the two apart.
  r.add<DeathEvent>("DeathEvent").op("Death", &DeathEvent::Death).op("ShowUIFail", &DeathEvent::ShowUIFail);
  r.add<CharacterFloat>("CharacterFloat");
  r.add<FloatDeath>("FloatDeath").op("ShowUIFail", &FloatDeath::ShowUIFail);
  r.add<DesktopSteering>("DesktopSteering");
}

}  // namespace game
