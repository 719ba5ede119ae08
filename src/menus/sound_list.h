#pragma once
// The names callers ask for sounds by; each is also the clip's resource name inside its folder
// (Data::path_sound for effects, Data::path_music for music and ambience), spaces and case
// included.
#include <string>

namespace game {

struct SoundList {
  static inline const std::string sound_button = "ButtonSound";
  static inline const std::string sound_move = "ButtonMove";
  static inline const std::string sound_game_star1 = "Star 1";
  static inline const std::string sound_game_star2 = "Star 2";
  static inline const std::string sound_game_star3 = "Star 3";
  static inline const std::string sound_game_jump = "jump";
  static inline const std::string sound_game_death = "Death";
  static inline const std::string sound_game_sandbrick = "sandbrick";
  static inline const std::string sound_game_rotate = "rotate";
  static inline const std::string sound_game_switch = "switch";
  static inline const std::string music_main = "NewBGM";
  static inline const std::string ambience_rain = "rain";
  static inline const std::string ambience_lightning = "lightling";
};

}  // namespace game
