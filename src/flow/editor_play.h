#pragma once
// A level played from the editor: the level file takes the place of the level its header names
// for as long as the play lasts, the play leaves the player's progress alone (stars and deaths
// go to a record of its own, the save file is not written), and Home or Continue lead back to
// the editor on the same level. The component sits on an object kept alive across the loads.
#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "flow/level.h"

namespace game {

class EditorPlay : public engine::Component {
public:
  /// The player's level being played (its name in the level store).
  std::string levelName;
  /// The record that the level's stars and deaths go to while it is played.
  Level record;

  /// The play under way, or null.
  static EditorPlay* active();
  /// Starts `levelFile` (the player's level `name`) in place of the level its header names, at
  /// the next frame; false (logged) when the file cannot be built.
  static bool start(const std::string& name, const std::filesystem::path& levelFile);
  /// Ends the play: the build's own scenes load again. Returns the level's name ("" when no play
  /// was under way).
  static std::string finish();

private:
  engine::SceneLoader previous_;
};

}  // namespace game
