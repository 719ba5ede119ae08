#pragma once
// Class-level sound settings: the clip folders and the two volumes kept in the settings store.
#include <string>

namespace game {

class Data {
public:
  static inline const std::string version = "1.0";
  /// Folder of effect clips, and of music and ambience clips, in the resource store.
  static inline const std::string path_sound = "Sounds/";
  static inline const std::string path_music = "Musics/";

  /// The effects volume under "VolumeEffect" in the settings, brought into 0 to 1 when read and
  /// when stored; 1.0 when none is stored.
  static float VolumeEffect();
  static void VolumeEffect(float value);
  /// The music volume under "VolumeMusic" in the settings, likewise in 0 to 1; 0.8 when none is stored.
  static float VolumeMusic();
  static void VolumeMusic(float value);
};

}  // namespace game
