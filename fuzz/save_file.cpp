// The save-file reader. An input that starts like JSON is taken as the decrypted text and
// encrypted under the configured key first, so that the JSON reader is reached; any other input
// is the file's bytes as they are. Whatever reads back must write and read back the same.
#include <cstdlib>
#include <string>

#include "engine/platform/crypto.h"
#include "flow/io_helper.h"
#include "flow/save_key.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string key;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  fuzz::useGameContent();
  key = game::SaveKey::get();
  if (key.empty()) std::abort();  // the content's configuration has no usable key
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = fuzz::bytes(data, size);
  const std::string file = (fuzz::scratch() / "GameData.sav").string();
  if (!input.empty() && (input.front() == '{' || input.front() == '[')) {
    const std::optional<std::string> cipher = engine::encryptText(input, key);
    if (!cipher) return 0;
    fuzz::writeFile(file, *cipher);
  } else {
    fuzz::writeFile(file, input);
  }
  const std::optional<std::vector<game::Level>> levels = game::IOHelper::GetData(file);
  if (!levels) return 0;
  if (!game::IOHelper::SetData(file, *levels)) std::abort();
  const std::optional<std::vector<game::Level>> again = game::IOHelper::GetData(file);
  if (!again || *again != *levels) std::abort();  // progress read back differs from what was written
  return 0;
}
