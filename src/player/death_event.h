#pragma once
// Fall death of the player character: a character that lands after dropping too far below the
// highest point since it last stood dies. Death stops all control, sets the animator's "Death"
// flag, counts the death in the level's save record and rewrites the save file; the fail menu
// follows when the death animation calls ShowUIFail.
#include "engine/core/world.h"
#include "flow/save_data.h"

namespace game {

class DeathEvent : public engine::Component {
public:
  engine::Ref<SaveData> save;  // the run's save data, found at start
  float previousHeight = 0;    // highest world y since the last reset
  float presentHeight = 0;     // world y of the current frame while airborne
  float deathHeight = -3.8f;   // death when presentHeight - previousHeight is at most this
  float gravityDir = 3;        // the gravity direction seen last
  bool dead = false;           // the fall so far is deadly
  bool runDeath = false;       // the death sequence has run: nothing more happens

  /// The character has died in this level.
  static inline thread_local bool deadDead = false;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// The death sequence: blocks control, sets "Death" on the character's animator, adds one to
  /// the level record's death count and rewrites the save file.
  void Death();
  /// Starts the fall measurement again where the character is now (after a teleport: a drop
  /// into the teleporter and the one after the arrival are two falls, not one).
  void RestartFall();
  /// Shows the fail menu (the object tagged "UIFail"), when the level has one.
  void ShowUIFail();

protected:
  void start() override;
  void update() override;
};

}  // namespace game
