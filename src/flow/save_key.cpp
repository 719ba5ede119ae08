#include "flow/save_key.h"

#include <cstdlib>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "flow/content_config.h"

namespace game {

namespace {
constexpr size_t kSaveKeyLength = 32;

// The session's choices, kept in the engine's context so that a new session starts without
// them.
struct SaveKeyState {
  std::string configured;           // by `set`
  std::filesystem::path configFile;  // by `setConfigFile`; empty: the content folder's
};
SaveKeyState& state() { return engine::Context::current().part<SaveKeyState>(); }
std::string& configuredKey() { return state().configured; }
std::filesystem::path& configOverride() { return state().configFile; }
}  // namespace

bool SaveKey::isValid(std::string_view key) {
  if (key.size() != kSaveKeyLength) return false;
  for (char c : key)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

bool SaveKey::set(std::string_view key) {
  if (!key.empty() && !isValid(key)) {
    // The key itself is never logged.
    engine::Log::error("save key refused: it must be exactly 32 printable ASCII characters (got " +
                       std::to_string(key.size()) + "); keeping the current key");
    return false;
  }
  configuredKey() = key;
  return true;
}

void SaveKey::setConfigFile(const std::filesystem::path& file) { configOverride() = file; }

std::filesystem::path SaveKey::configFile() {
  return configOverride().empty() ? ContentConfig::defaultFile() : configOverride();
}

std::string SaveKey::defaultKey() {
  const std::filesystem::path file = configFile();
  // Problems are logged once each: the key is asked for at every save.
  auto problem = [&](const std::string& what) {
    engine::Log::once(engine::Log::Level::Error, file.string() + ": " + what + "; the save file cannot be read or written");
  };
  std::string why;
  const std::optional<std::string> member = ContentConfig::string(file, kConfigMember, why);
  if (!member) {
    problem("no save key: " + why);
    return {};
  }
  const std::string& key = *member;
  if (!isValid(key)) {
    // The key itself is never logged.
    problem(std::string("save key refused: \"") + kConfigMember + "\" must be exactly 32 printable ASCII characters (got " +
            std::to_string(key.size()) + ")");
    return {};
  }
  return key;
}

std::string SaveKey::get() {
  if (!configuredKey().empty()) return configuredKey();
  if (const char* env = std::getenv(kEnvironment); env && *env) {
    if (isValid(env)) return env;
    engine::Log::once(engine::Log::Level::Error, std::string("$") + kEnvironment +
                                                     " is not 32 printable ASCII characters; using the configured save key");
  }
  return defaultKey();
}

}  // namespace game
