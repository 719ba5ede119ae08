#pragma once
// The player's progress: ninety level records held by the one SaveData of the run and mirrored
// in the encrypted save file "GameData.sav" in the data folder. Every change of a record is
// followed by a rewrite of the whole file (IOHelper::SetData).
//
// Exactly one SaveData lives for the whole run: `ensureOne` makes it before the first scene
// loads, and a SaveData placed in a scene that is loaded again removes itself when one exists.
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "flow/level.h"
#include "levels/scene_layout.h"

namespace game {

class SaveData : public engine::Component {
public:
  using Level = game::Level;

  static constexpr int kWorlds = layout::kWorldCount;
  static constexpr int kLevelsPerWorld = layout::kLevelsPerWorld;
  static constexpr int kLevels = layout::kLevelCount;
  /// The highest `star` a record can hold: completed with all three stars.
  static constexpr int kMaxStar = 4;

  std::vector<Level> levels;
  /// Index (0 to 89) of the record whose `select` is true, as last set in memory.
  int selectLevel = 0;
  /// The data folder, and the save file in it.
  std::string dirpath;
  std::string filename;

  /// The one SaveData of the run, made (on a kept-alive object named "SaveData") and loaded when
  /// there is none. Call it once the world exists and the data folder is set, outside a scene
  /// build, so that every component finds it when it is created.
  static SaveData& ensureOne();

  void visitFields(engine::FieldVisitor& v) override;

  /// Appends 90 new records, selects record 0 and sets `selectLevel` to 0.
  void InitLevels();
  /// Replaces `levels` with the save file's records, or writes the fresh list when there is no
  /// file. A file that cannot be read, or does not hold exactly 90 records, is kept aside under
  /// a new name (logged) and the fresh list is written in its place.
  void LoadGame();
  /// Brings numbers that no play can make into range (logged): `star` into 0 to 4, `death` to
  /// 0 or more. The file itself changes at the next save.
  void KeepInRange();
  /// Rewrites the save file; false (logged) when it could not be written.
  bool SaveGame();
  /// World (0 to 5) of the first selected record, which also becomes `selectLevel`; 0 when none.
  int GetSelectWorld();
  /// The selected level's place (0 to 14) within its world.
  int GetSelectLevelIndex();
  /// 1 + the highest index of a completed record, or 0 when none is completed.
  int GetCompleteLevel();
  /// Stars collected in world `index` (0 to 5); 0 for another index.
  int GetWorldStars(int index);
  /// Deaths in world `index` (0 to 5); 0 for another index. Totals stop at the largest int.
  int GetWorldDeaths(int index);
  int GetAllStars();
  int GetAllDeaths();

protected:
  // Loads in awake rather than at start: components of the menu scene read the records when
  // they are created.
  void awake() override;
};

}  // namespace game
