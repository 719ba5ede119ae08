#pragma once
// The persistent key-value settings store: ints, floats and strings by key, kept in a JSON
// object in "settings.json" in the data folder.
//
// Every set that changes a value rewrites the file at once by atomic replace, so no value the
// game set is lost to a crash or a closed window. A write that fails is logged and retried by
// the next set, by `save` and when the store is destroyed. A damaged file (not JSON, not an
// object, a value that is neither a number nor a string) yields an empty store, is kept aside
// as "settings.json.damaged-<time>" and is reported once.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class Settings {
public:
  /// A store kept in `file`, loaded from it now (a missing file gives an empty store).
  explicit Settings(std::filesystem::path file);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  /// The game's store: settings.json in the data folder, loaded on first use.
  static Settings& shared();
  /// Forgets the shared store (after the data folder changed, or in tests); the next `shared`
  /// loads it again from the file.
  static void resetShared();
  /// Counts every change of a stored value in any store, and every reload of the shared one: a
  /// panel that shows settings compares it with the count it last showed and refreshes when it
  /// moved, whoever made the change (a menu, a key of the window, another panel).
  static uint64_t changeCount();

  /// The int under `key`, or `fallback` when there is none or it is not a whole number in range.
  int getInt(std::string_view key, int fallback = 0) const;
  /// The float under `key` (a whole number counts too), or `fallback`.
  float getFloat(std::string_view key, float fallback = 0.0f) const;
  /// The string under `key`, or `fallback` when there is none or it is not a string.
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  /// Stores a value under `key` (replacing one of any type) and writes the file.
  void setInt(std::string_view key, int value);
  /// Refuses (with a warning) values that are not finite: JSON cannot hold them.
  void setFloat(std::string_view key, float value);
  /// Refuses (with a warning) keys or values that are not valid UTF-8.
  void setString(std::string_view key, std::string_view value);
  bool hasKey(std::string_view key) const;
  /// Removes the key (if present) and writes the file.
  void deleteKey(std::string_view key);
  /// Writes the file if a change has not been written yet; false when that write failed.
  bool save();

  const std::filesystem::path& file() const { return file_; }

private:
  void load();
  void put(std::string_view key, nlohmann::json value);
  enum class Kind { Int, Number, String };
  const nlohmann::json* find(std::string_view key, Kind wanted) const;

  std::filesystem::path file_;
  std::map<std::string, nlohmann::json, std::less<>> values_;
  bool dirty_ = false;
};

}  // namespace engine
