#include "flow/save_data.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "engine/core/notices.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/files.h"
#include "flow/io_helper.h"
#include "flow/save_key.h"

namespace game {

SaveData& SaveData::ensureOne() {
  engine::World& w = engine::world();
  if (SaveData* existing = w.findObjectOfType<SaveData>()) return *existing;
  engine::Object& o = w.createObject("SaveData");
  return *o.addComponent<SaveData>();
}

void SaveData::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "levels", levels);
  engine::field(v, "selectLevel", selectLevel);
  engine::field(v, "dirpath", dirpath);
  engine::field(v, "filename", filename);
}

// The order matters: the check for another instance comes before any file access, so a duplicate
// neither reads nor writes the save. The path must be set before LoadGame uses it, and InitLevels
// must run first because LoadGame falls back on the list already in memory.
void SaveData::awake() {
  engine::World& w = engine::world();
  for (SaveData* other : w.findObjectsOfType<SaveData>())
    if (other != this) {
      // A scene that places a SaveData was loaded again: the one of the run stays.
      w.destroy(*this);
      return;
    }
  w.keepAlive(object());
  dirpath = engine::DataDir::path().string();
  filename = dirpath + "/GameData.sav";
  InitLevels();
  LoadGame();
}

void SaveData::InitLevels() {
  levels.resize(levels.size() + kLevels);
  levels[0].select = true;
  selectLevel = 0;
}

void SaveData::LoadGame() {
  // A run that was killed while it saved may have left its half-written temporary file. Only the
  // holder of the folder's lock tidies: another game's temporary may be a save in progress.
  if (engine::DataDir::lock() == engine::DataDir::Lock::Held) engine::Files::removeStaleTemporaries(filename);
  // Each save replaces the file whole, by renaming a new one over it, so a link in its place is
  // read through once and then becomes a file of its own; what it pointed to is never written.
  std::error_code ec;
  if (std::filesystem::is_symlink(filename, ec)) {
    const std::filesystem::path target = std::filesystem::read_symlink(filename, ec);
    engine::Log::warning("save file " + filename + " is a symbolic link (to " + target.string() +
                         "): progress is read through it, and the first save replaces the link with a file of its own; " +
                         target.string() + " is left as it is");
  }
  if (!IOHelper::IsFileExists(filename)) {
    IOHelper::SetData(filename, levels);
    return;
  }
  if (SaveKey::get().empty()) {
    // Without a key the file cannot be told from a damaged one, so it is left alone.
    engine::Log::error("save file " + filename + " not read: there is no valid save key; the file is left as it is");
    return;
  }
  std::string why;
  if (std::optional<std::vector<Level>> loaded = IOHelper::GetData(filename, &why)) {
    if (loaded->size() == static_cast<size_t>(kLevels)) {
      levels = std::move(*loaded);
      KeepInRange();
      return;
    }
    why = "it holds " + std::to_string(loaded->size()) + " level records instead of 90";
  }
  std::string asideError;
  const auto aside = engine::Files::keepAside(filename, &asideError);
  if (!aside) {
    engine::Log::error("save file " + filename + " is damaged (" + why + ") and cannot be kept aside (" + asideError +
                       "); playing with fresh progress, the next save replaces the file");
    engine::Notices::post({"save-damaged", "UI_NOTICE_SAVE_DAMAGED_NOT_KEPT", {}});
    return;
  }
  engine::Log::error("save file " + filename + " is damaged (" + why + "); kept it aside as " + aside->string() +
                     " and started with fresh progress");
  engine::Notices::post({"save-damaged", "UI_NOTICE_SAVE_DAMAGED", {aside->string()}});
  IOHelper::SetData(filename, levels);
}

void SaveData::KeepInRange() {
  // Clamping keeps every completed level completed; taking the file as damaged would start the
  // player over for one edited number.
  int changed = 0;
  std::string first;
  for (size_t i = 0; i < levels.size(); ++i) {
    Level& l = levels[i];
    const Level before = l;
    l.star = std::clamp(l.star, 0, kMaxStar);
    l.death = std::max(l.death, 0);
    if (l == before) continue;
    if (changed++ == 0)
      first = "record " + std::to_string(i) + " (star " + std::to_string(before.star) + ", death " +
              std::to_string(before.death) + ")";
  }
  if (changed > 0)
    engine::Log::warning("save file " + filename + ": " + std::to_string(changed) +
                         " level records held impossible numbers, the first " + first +
                         "; stars are kept within 0 to 4 and deaths at 0 or more");
}

bool SaveData::SaveGame() { return IOHelper::SetData(filename, levels); }

// Also refreshes selectLevel, which GetSelectLevelIndex relies on. With record 47 selected this
// returns world 47 / 15 = 3, and GetSelectLevelIndex then gives 47 % 15 = 2.
int SaveData::GetSelectWorld() {
  for (int i = 0; i < kLevels && i < static_cast<int>(levels.size()); ++i)
    if (levels[i].select) {
      selectLevel = i;
      return i / kLevelsPerWorld;
    }
  return 0;
}

int SaveData::GetSelectLevelIndex() { return selectLevel % kLevelsPerWorld; }

// Searches from the end, so gaps do not stop it: with only records 0, 1 and 4 completed the result
// is 5.
int SaveData::GetCompleteLevel() {
  int n = std::min(kLevels, static_cast<int>(levels.size()));
  while (n > 0 && levels[n - 1].star <= 0) --n;
  return n;
}

int SaveData::GetWorldStars(int index) {
  if (index < 0 || index >= kWorlds) return 0;
  int stars = 0;
  for (int i = index * kLevelsPerWorld; i < (index + 1) * kLevelsPerWorld && i < static_cast<int>(levels.size()); ++i)
    if (levels[i].star > 0) stars += std::min(levels[i].star, kMaxStar) - 1;
  return stars;
}

namespace {
// Sums in 64 bits and stops at the largest int: a record may hold up to that many deaths.
int saturated(int64_t sum) { return static_cast<int>(std::min<int64_t>(sum, std::numeric_limits<int>::max())); }
}  // namespace

int SaveData::GetWorldDeaths(int index) {
  if (index < 0 || index >= kWorlds) return 0;
  int64_t deaths = 0;
  for (int i = index * kLevelsPerWorld; i < (index + 1) * kLevelsPerWorld && i < static_cast<int>(levels.size()); ++i)
    deaths += std::max(levels[i].death, 0);
  return saturated(deaths);
}

int SaveData::GetAllStars() {
  int stars = 0;
  for (int w = 0; w < kWorlds; ++w) stars += GetWorldStars(w);
  return stars;
}

int SaveData::GetAllDeaths() {
  int64_t deaths = 0;
  for (int w = 0; w < kWorlds; ++w) deaths += GetWorldDeaths(w);
  return saturated(deaths);
}

}  // namespace game
