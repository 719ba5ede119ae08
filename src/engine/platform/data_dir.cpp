#include "engine/platform/data_dir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/platform/files.h"

namespace engine {
namespace {
constexpr const char* kAppFolder = "quarterturn";

struct DataDirState {
  std::filesystem::path folder;  // set by --data-dir; empty: the usual place
  bool scratch = false;          // set by setScratch: no lock is needed
};
DataDirState& state() { return Context::current().part<DataDirState>(); }
std::filesystem::path& overrideFolder() { return state().folder; }

// The data folder's lock: the open lock file and the folder it locks. It belongs to the process,
// not to a session's context: the kernel holds it for the open file until it is closed.
struct HeldLock {
  int fd = -1;
  std::filesystem::path folder;
};
HeldLock& heldLock() {
  static HeldLock l;
  return l;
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

void DataDir::set(const std::filesystem::path& folder) {
  if (folder != overrideFolder() && !state().scratch) unlock();
  overrideFolder() = folder;
}

void DataDir::setScratch(const std::filesystem::path& folder) {
  state() = {folder, true};
  Files::setScratchWrites(true);
}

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

DataDir::Lock DataDir::lock(std::string* holder) {
  if (state().scratch) return Lock::Held;  // this context alone uses the folder
  const std::filesystem::path folder = path();
  HeldLock& held = heldLock();
  if (held.fd >= 0 && held.folder == folder) return Lock::Held;
  unlock();
  const std::filesystem::path file = folder / ".lock";
  // Close-on-exec: a program the game starts (a web browser) must not keep the folder locked.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) return Lock::Unavailable;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const bool busy = errno == EWOULDBLOCK;
    if (busy && holder) {
      char buf[32] = {};
      const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
      const std::string pid = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
      const bool isPid = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
      *holder = isPid ? "process " + pid : "another process";
    }
    ::close(fd);
    return busy ? Lock::Busy : Lock::Unavailable;
  }
  // The holder's process id, for the message of the one that finds the folder taken.
  const std::string pid = std::to_string(::getpid());
  const bool noted = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
  static_cast<void>(noted);  // without it only a second game's message lacks the number
  held = {fd, folder};
  return Lock::Held;
}

void DataDir::unlock() {
  HeldLock& held = heldLock();
  if (held.fd >= 0) ::close(held.fd);
  held = {};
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
