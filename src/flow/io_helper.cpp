/*
 * Reads and writes the save file for its callers, turning level records into encrypted text and
 * back. SetData goes from records to JSON to cipher text to an atomic file write; GetData walks
 * the same path in reverse and stops at the first step that fails, passing that step's reason up
 * through `error`. SetData logs its failures itself and uses `saveFailing` to remember, from one
 * save to the next, whether the player has already been told.
 */
#include "flow/io_helper.h"

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "engine/reflect/reflect.h"
#include "engine/core/notices.h"
#include "engine/platform/crypto.h"
#include "engine/platform/files.h"
#include "engine/platform/utf8.h"
#include "flow/save_key.h"

namespace game {
namespace fs = std::filesystem;

// One flag per thread, as with the other class-level fields, so a save on one thread does not
// alter what another remembers.
thread_local bool IOHelper::saveFailing = false;

namespace {
// Callers may pass null for `error` when they need no reason; the message is then dropped.
void fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}
}  // namespace

bool IOHelper::IsFileExists(const std::string& fileName) {
  std::error_code ec;
  // The error_code overload does not throw: a path that cannot be examined counts as no file.
  return fs::is_regular_file(fileName, ec);
}

bool IOHelper::IsDirectoryExists(const std::string& fileName) {
  std::error_code ec;
  return fs::is_directory(fileName, ec);
}

bool IOHelper::CreateFile(const std::string& fileName, const std::string& content, std::string* error) {
  return engine::Files::writeAtomic(fileName, content, error);
}

bool IOHelper::CreateDirectory(const std::string& fileName, std::string* error) {
  std::error_code ec;
  if (fs::is_directory(fileName, ec)) return true;
  fs::create_directories(fileName, ec);
  if (ec) {
    fail(error, "cannot create the folder " + fileName + ": " + ec.message());
    return false;
  }
  return true;
}

bool IOHelper::SetData(const std::string& fileName, const std::vector<Level>& levels) {
  const std::string key = SaveKey::get();
  if (key.empty()) {
    engine::Log::error("save file " + fileName + " not written: there is no valid save key; the progress stays in memory");
    return false;
  }
  const std::string json = Serialization<Level>(levels).ToJson();
  const std::optional<std::string> text = RijndaelEncrypt(json, key);
  // RijndaelEncrypt returns no reason of its own, so this text stands ready for it; a failing
  // folder step replaces it.
  std::string why = "the save key is not 32 bytes";
  // The data folder may have been unavailable when the game started and be back now.
  const fs::path folder = fs::path(fileName).parent_path();
  // After a failed encryption the folder is left alone, which also keeps `why` as set above. A
  // bare file name has an empty parent and needs no folder.
  const bool folderReady = !text || folder.empty() || CreateDirectory(folder.string(), &why);
  if (!text || !folderReady || !CreateFile(fileName, *text, &why)) {
    engine::Log::error("save file " + fileName + " not written: " + why +
                       "; the old file is kept and the progress stays in memory until the next save");
    // The player is told when saving starts to fail, not at every save that fails after it.
    if (!saveFailing) engine::Notices::post({"save-write", "UI_NOTICE_SAVE_NOT_WRITTEN", {fileName}});
    saveFailing = true;
    return false;
  }
  // Of the saves fail, fail, succeed, succeed, the first posts the failure notice and the third
  // this one; the other two post nothing.
  if (saveFailing) engine::Notices::post({"save-write", "UI_NOTICE_SAVE_WRITTEN_AGAIN", {}});
  saveFailing = false;
  return true;
}

std::optional<std::vector<Level>> IOHelper::GetData(const std::string& fileName, std::string* error) {
  std::string why;
  const std::optional<std::string> text = engine::Files::readText(fileName, &why);
  if (!text) {
    fail(error, why);
    return std::nullopt;
  }
  // A file of nothing but white space is reported as empty here, before the key is even looked up.
  if (text->find_first_not_of(" \t\r\n") == std::string::npos) {
    fail(error, "the file is empty");
    return std::nullopt;
  }
  const std::string key = SaveKey::get();
  if (key.empty()) {
    fail(error, "there is no valid save key");
    return std::nullopt;
  }
  const std::optional<std::string> json = RijndaelDecrypt(*text, key, &why);
  if (!json) {
    fail(error, why);
    return std::nullopt;
  }
  auto list = Serialization<Level>::FromJson(*json, &why);
  if (!list) {
    fail(error, "not a list of level records: " + why);
    return std::nullopt;
  }
  return list->ToList();
}

std::optional<std::string> IOHelper::RijndaelEncrypt(const std::string& pString, const std::string& pKey) {
  return engine::encryptText(pString, pKey);
}

std::optional<std::string> IOHelper::RijndaelDecrypt(const std::string& pString, const std::string& pKey,
                                                     std::string* error) {
  std::optional<std::string> plain = engine::decryptText(pString, pKey, error);
  // A wrong key can by chance leave padding that looks valid; the bytes before it are then rarely
  // valid UTF-8, so this check stops most such results before the JSON parser.
  if (plain && !engine::Utf8::isValid(*plain)) {
    fail(error, "the decrypted text is not UTF-8");
    return std::nullopt;
  }
  return plain;
}

void IOHelper::resetClassState() { saveFailing = false; }

void IOHelper::visitClassState(engine::FieldVisitor& v) { engine::field(v, "saveFailing", saveFailing); }

}  // namespace game
