#pragma once
// File and cipher operations of the save file, all static. The save file is one line of
// standard Base64 of AES-256-ECB (PKCS#7 padding) of the compact JSON of the wrapped list of
// level records, under the configured save key (flow/save_key.h).
#include <optional>
#include <string>
#include <vector>

#include "flow/level.h"
#include "flow/serialization.h"

namespace engine {
class FieldVisitor;
}

namespace game {

class IOHelper {
public:
  template <class T>
  using Serialization = game::Serialization<T>;

  /// The last write of the save file failed: the next success tells the player it saves again.
  static thread_local bool saveFailing;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// Whether a regular file exists at the path.
  static bool IsFileExists(const std::string& fileName);
  /// Whether a folder exists at the path.
  static bool IsDirectoryExists(const std::string& fileName);
  /// Makes `content` the whole file, all or nothing (a temporary file in the same folder,
  /// flushed, then renamed over it); false with `error` when it cannot, the old file untouched.
  static bool CreateFile(const std::string& fileName, const std::string& content, std::string* error = nullptr);
  /// Creates the folder (and its parents) unless it exists; false with `error` when it cannot.
  static bool CreateDirectory(const std::string& fileName, std::string* error = nullptr);

  /// Writes the records to the save file under the save key. A failure is logged in one line
  /// and leaves the old file as it was; returns whether the file was written.
  static bool SetData(const std::string& fileName, const std::vector<Level>& levels);
  /// The records of the save file, or nullopt with `error` when it cannot be read, is not
  /// Base64, does not decrypt under the save key, is not UTF-8 or is not the wrapped list.
  /// Nothing is logged here: the caller decides what a damaged file means.
  static std::optional<std::vector<Level>> GetData(const std::string& fileName, std::string* error = nullptr);

  /// Base64 of the AES encryption of the text's bytes under the key text's bytes (16, 24 or
  /// 32 of them); nullopt for a key of another size.
  static std::optional<std::string> RijndaelEncrypt(const std::string& pString, const std::string& pKey);
  /// The reverse; nullopt with `error` for bad Base64, a wrong key, bad padding or a result
  /// that is not UTF-8 text.
  static std::optional<std::string> RijndaelDecrypt(const std::string& pString, const std::string& pKey,
                                                    std::string* error = nullptr);
};

}  // namespace game
