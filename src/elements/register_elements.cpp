/*
 * Enters each element component of the game into the engine's shared type registry under a string
 * equal to its class name. Some entries also chain named operations bound to member functions. The
 * names are plain literals, so renaming a class or method does not change the registered name.
 */
#include "elements/register_elements.h"

#include "elements/animated_bkgd.h"
#include "elements/boss_event.h"
#include "elements/boss_portal.h"
#include "elements/box_event.h"
#include "elements/firefly_event.h"
#include "elements/firefly_move.h"
#include "elements/firfly_animation.h"
#include "elements/ice_event.h"
#include "elements/lift_ctrl.h"
#include "elements/lift_platform.h"
#include "elements/lift_platform_trigger.h"
#include "elements/object_anim.h"
#include "elements/portal_event.h"
#include "elements/rope_ctrl.h"
#include "elements/sand_brick.h"
#include "elements/sky_wall.h"
#include "elements/spike_event.h"
#include "elements/star_event.h"
#include "elements/switch_event.h"
#include "elements/transport.h"
#include "elements/tree_pos.h"
#include "elements/tutor_level.h"
#include "elements/tutor_obj.h"
#include "elements/wind_brick.h"
#include "elements/wind_switch.h"
#include "elements/wind_switch_manager.h"
#include "engine/reflect/reflect.h"

namespace game {

void registerElementsTypes() {
  engine::Registry& r = engine::Registry::instance();
  // Stars and exit portal
  r.add<StarEvent>("StarEvent").op("DestroyStar", &StarEvent::DestroyStar);
  // No operation is needed here: the portal does its work in its trigger callback.
  r.add<PortalEvent>("PortalEvent");
  // Spikes and sky walls
  r.add<SpikeEvent>("SpikeEvent");
  r.add<SkyWall>("SkyWall");
  // Boxes
  r.add<BoxEvent>("BoxEvent");
  // Wind
  r.add<WindBrick>("WindBrick")
      .op("SetPlayerFloat", &WindBrick::SetPlayerFloat)
      .op("DealWithColliderWithDirection", &WindBrick::DealWithColliderWithDirection);
  r.add<WindSwitch>("WindSwitch");
  r.add<WindSwitchManager>("WindSwitchManager")
      .op("TurnSwitches", &WindSwitchManager::TurnSwitches)
      .op("SetOn", &WindSwitchManager::SetOn)
      .op("SetOff", &WindSwitchManager::SetOff)
      .op("initSwitches", &WindSwitchManager::initSwitches);
  // Lifts
  r.add<LiftCtrl>("LiftCtrl");
  // It looks for LiftCtrl on its direct parent, and without one it accepts no ride.
  r.add<LiftPlatform>("LiftPlatform");
  // Sits one level lower still: its direct parent must carry the LiftPlatform it forwards to.
  r.add<LiftPlatformTrigger>("LiftPlatformTrigger");
  // Grouped with the lifts because LiftCtrl polls and clears its switchOn flag.
  r.add<SwitchEvent>("SwitchEvent");
  // Sand, ice and ropes
  r.add<SandBrick>("SandBrick");
  r.add<IceEvent>("IceEvent");
  r.add<RopeCtrl>("RopeCtrl").op("LocateChOnRope", &RopeCtrl::LocateChOnRope);
  // Fireflies
  r.add<FireflyEvent>("FireflyEvent");
  r.add<FireflyMove>("FireflyMove");
  // The spelling differs from the two Firefly types above but matches the class; correcting only
  // the string would change the name the type is found by.
  r.add<FirflyAnimation>("FirflyAnimation");
  // Boss level
  r.add<BossEvent>("BossEvent").op("ShowUIFail", &BossEvent::ShowUIFail);
  // Both operations belong to the closing sequence: in the final level HideBoss comes at 2 s and
  // ShowSucceedMenu at 9.5 s.
  r.add<BossPortal>("BossPortal")
      .op("HideBoss", &BossPortal::HideBoss)
      .op("ShowSucceedMenu", &BossPortal::ShowSucceedMenu);
  // Teleporters
  r.add<Transport>("Transport");
  // Tutorial
  r.add<TutorLevel>("TutorLevel").op("TutorContinue", &TutorLevel::TutorContinue);
  r.add<TutorObj>("TutorObj");
  // Background and decoration
  r.add<ObjectAnim>("ObjectAnim");
  r.add<AnimatedBkgd>("AnimatedBkgd");
  r.add<TreePos>("TreePos");
}

}  // namespace game
