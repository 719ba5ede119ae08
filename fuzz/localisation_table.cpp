// The localisation table: the input is the resource file Localization.xml; texts are looked up
// in every language.
#include <filesystem>
#include <pugixml.hpp>

#include "fuzz/fuzz_support.h"
#include "menus/read_local_file.h"

namespace {

const char* const kIds[] = {"", "Start", "World1", "Options", "Credits", "Back"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  std::filesystem::create_directories(fuzz::scratch() / "Resources");
  engine::Resources::setContentRoot(fuzz::scratch());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new file each time (a new inode), so the table never looks unchanged.
  const std::filesystem::path file = fuzz::scratch() / "Resources" / "Localization.xml";
  const std::filesystem::path next = fuzz::scratch() / "Resources" / "next.xml";
  fuzz::writeFile(next, fuzz::bytes(data, size));
  std::filesystem::rename(next, file);
  game::ReadLocalFile::ReadAndLoadXml();
  for (int language = 0; language <= 13; ++language) {
    game::ReadLocalFile::_nowLocalType = static_cast<game::Local>(language);
    for (const char* id : kIds) game::ReadLocalFile::GetLocalText(id);
  }
  return 0;
}
