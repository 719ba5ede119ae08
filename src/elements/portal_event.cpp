/*
 * Completes a level when the living character enters: movement stops, the star record is raised in
 * memory, the success menu opens, and the save file is written last so that it holds the new
 * record.
 */
#include "elements/portal_event.h"

#include "elements/level_record.h"
#include "elements/star_event.h"
#include "flow/show_n_hide.h"
#include "player/character_status.h"
#include "player/death_event.h"

namespace game {

void PortalEvent::visitFields(engine::FieldVisitor& v) { engine::field(v, "save", save); }

void PortalEvent::start() { save = engine::world().findObjectOfType<SaveData>(); }

void PortalEvent::onTriggerEnter(engine::Collider& other) {
  // A dead character completes nothing.
  if (other.object().tag != "Player" || DeathEvent::deadDead) return;
  CharacterStatus::canMove = false;
  // Null without save data or outside a level; the menu still opens then.
  Level* record = currentLevelRecord(save.get(), "exit portal reached");
  // A stored 2 becomes 3 after collecting 3, but stays 2 after collecting 1.
  if (record && record->star < StarEvent::starCollected) record->star = StarEvent::starCollected;
  if (engine::Object* menu = engine::world().findWithTag("UISucceed"))
    if (ShowNHide* panel = menu->getComponent<ShowNHide>()) panel->Show();
  // Rewritten on every entry, changed or not.
  if (SaveData* data = save.get()) writeSaveFile(*data);
}

}  // namespace game
