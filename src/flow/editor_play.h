#pragma once
// A level played from the editor: the level file takes the place of the level its header names
// for as long as the play lasts, the play leaves the player's progress alone (stars and deaths
// go to a record of its own, the save file is not written), and Home or Continue lead back to
// the editor on the same level. The component sits on an object kept alive across the loads.
// A play may watch the level's found solution: its recorded input drives the keys and the tilt
// from the level's first frame until it ends or the player pauses.
#include <filesystem>
#include <optional>
#include <string>

#include "editor/level_model.h"
#include "engine/core/world.h"
#include "flow/level.h"

namespace game {

/// What the editor leaves with a play and takes back when it returns: the edit with its undo
/// history, the map section shown and the last proof's verdict.
struct KeptEdit {
  LevelModel model;
  int section = 0;
  std::string verdict;
};

class EditorPlay : public engine::Component {
public:
  /// The player's level being played (its name in the level store).
  std::string levelName;
  /// The record that the level's stars and deaths go to while it is played.
  Level record;
  /// The edit the play was started from, given back to the editor by finish().
  std::optional<KeptEdit> kept;

  /// The play under way, or null.
  static EditorPlay* active();
  /// Starts `levelFile` (the player's level `name`) in place of the level its header names, at
  /// the next frame; false (logged) when the file cannot be built.
  /// `watchScript`, when not empty, is the frame-exact input played as the player's keys and
  /// tilt from the level's first frame (through the session's solution watcher).
  static bool start(const std::string& name, const std::filesystem::path& levelFile, std::string watchScript = "");
  /// Ends the play: the build's own scenes load again. Returns the level's name ("" when no play
  /// was under way); `kept`, when given, receives the edit the play was started from.
  static std::string finish(std::optional<KeptEdit>* kept = nullptr);

  /// Whether a solution is played back as the input now.
  bool watching() const;

protected:
  void update() override;

private:
  engine::SceneLoader previous_;
  std::string watchScript_;
  bool watchStarted_ = false, levelMenusClear_ = false;
};

}  // namespace game
