// The settings store: the input is a settings.json. It is loaded, every value the game reads is
// read as each kind, one is changed and the file written again and reloaded.
#include "engine/platform/settings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = fuzz::scratch() / "settings.json";
  std::error_code ec;
  std::filesystem::remove_all(fuzz::scratch(), ec);
  std::filesystem::create_directories(fuzz::scratch(), ec);
  fuzz::writeFile(file, fuzz::bytes(data, size));
  {
    engine::Settings s(file);
    for (const char* key : {"VolumeMusic", "VolumeSound", "LanguageID", "Fullscreen", "WindowWidth"}) {
      (void)s.getFloat(key, 0.5f);
      (void)s.getInt(key, 1);
      (void)s.getString(key, "");
    }
    s.setFloat("VolumeMusic", 0.25f);
  }
  engine::Settings again(file);
  (void)again.getFloat("VolumeMusic", 0.5f);
  return 0;
}
