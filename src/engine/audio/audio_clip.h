#pragma once
// Audio clips: sound files of the resource store (Resources/<name>.ogg or .wav), known by their
// header so that a clip's length is known without decoding it. Playing is the backend's job.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/reflect/reflect.h"

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

enum class AudioFormat { Wav, OggVorbis, OggOpus };

class AudioClip {
public:
  std::string name;          // the file name without folder or extension: "NewBGM"
  std::string resourceName;  // as loaded: "Musics/NewBGM"
  std::filesystem::path file;
  AudioFormat format = AudioFormat::Wav;
  int channels = 0;
  int sampleRate = 0;  // samples per second per channel
  float length = 0;    // seconds

  /// Loads Resources/<resourceName>.ogg or .wav. A missing name, or a file that is not a WAV or
  /// Ogg (Vorbis, Opus) sound, gives null and a warning (once per name). Cached while the file
  /// on disk stays the same.
  static AudioClipPtr load(std::string_view resourceName);
  /// Reads the header of any sound file; null with `problem` filled when it is not one.
  static AudioClipPtr fromFile(const std::filesystem::path& file, std::string resourceName, std::string& problem);
  /// Forgets loaded clips (tests).
  static void clearCache();
};

/// A clip field of a component: written as its resource name, loaded when read.
void field(FieldVisitor& v, const char* name, AudioClipPtr& clip);

}  // namespace engine
