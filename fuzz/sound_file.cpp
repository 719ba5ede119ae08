// The sound loader: the input is a sound file (Ogg Vorbis or Opus, or WAV), read for its format,
// channels, rate and length as the game reads every clip it plays.
#include "engine/audio/audio_clip.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = fuzz::scratch() / "clip.ogg";
  fuzz::writeFile(file, fuzz::bytes(data, size));
  std::string problem;
  if (engine::AudioClipPtr clip = engine::AudioClip::fromFile(file, "clip", problem)) {
    // A length or rate that is not a number would reach the mixer's arithmetic.
    if (!(clip->length >= 0) || clip->sampleRate < 0) __builtin_trap();
  }
  return 0;
}
