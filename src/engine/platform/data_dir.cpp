/*
 * Works out which folder holds the game's data, creates it on request and builds file paths inside
 * it. `resolve` only chooses, `path` adds the creation, and `file` checks a name before joining it
 * to `path`. A folder given to `set` is kept in a function-local static and wins over the
 * environment.
 */
#include "engine/platform/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {
constexpr const char* kAppFolder = "quarterturn";

std::filesystem::path& overrideFolder() {
  static std::filesystem::path p;
  return p;
}

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // No $HOME (a service or a bare environment): ask the user database.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // The entry's strings live in `buf`, so the folder is copied into the returned path before the
  // buffer goes away. An unknown user gives result 0 with `found` null, hence both tests.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir)
    return found->pw_dir;
  return {};
}
}  // namespace

void DataDir::set(const std::filesystem::path& folder) { overrideFolder() = folder; }

std::filesystem::path DataDir::resolve() {
  if (!overrideFolder().empty()) return overrideFolder();
  // A relative $XDG_DATA_HOME is invalid by the base-directory rules and is ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / kAppFolder;
  const std::filesystem::path home = homeFolder();
  if (home.empty()) {
    Log::once(Log::Level::Error, "no home folder ($HOME is unset); keeping game data in ./quarterturn");
    return std::filesystem::path(kAppFolder);
  }
  return home / ".local" / "share" / kAppFolder;
}

std::filesystem::path DataDir::path() {
  std::filesystem::path folder = resolve();
  std::error_code ec;
  // For a missing folder this test can leave an error in `ec`; create_directories overwrites it,
  // so the check below sees only the result of the creation.
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
      Log::once(Log::Level::Error, "cannot create the data folder " + folder.string() + ": " +
                                       (ec ? ec.message() : std::string("a file of that name is in the way")));
  }
  return folder;
}

std::optional<std::filesystem::path> DataDir::file(std::string_view name) {
  // The ".." test looks anywhere in the name, so "a..b" is refused too. A NUL would end the name
  // early once it reached the system as a C string.
  if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos ||
      name == "." || name.find('\0') != std::string_view::npos) {
    Log::error("data file name \"" + std::string(name) + "\" refused: it must be a plain file name, no '/' or \"..\"");
    return std::nullopt;
  }
  // Goes through `path`, so asking for a file name also creates the folder.
  return path() / std::string(name);
}

}  // namespace engine
