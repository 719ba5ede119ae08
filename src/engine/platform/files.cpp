/*
 * Reads whole files under a size cap, and replaces files so that a failed write leaves the old
 * content in place. Reads go from readText through readBytes to readCapped, which checks the type
 * and the cap; the outer two add the full message and drop the byte-order mark. writeAtomic and,
 * for regular files, writeOutput share replaceFile, which fills a temporary file, renames it and
 * then calls the change hook. The hook is one pointer for the process, while the scratch switch
 * belongs to the current Context.
 */
#include "engine/platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/context.h"
#include "engine/platform/utf8.h"

namespace engine {
namespace {
void fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

std::string because(const std::string& what, const std::filesystem::path& file, int err) {
  return "cannot " + what + " " + file.string() + ": " + std::strerror(err);
}

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// The shifts round down to whole units: 1536 bytes gives "1 KB", and a cap of 4 << 20 gives "4
// MB".
std::string sizeText(uintmax_t bytes) {
  if (bytes >= (uintmax_t{1} << 20)) return std::to_string(bytes >> 20) + " MB";
  if (bytes >= 1024) return std::to_string(bytes >> 10) + " KB";
  return std::to_string(bytes) + " bytes";
}

std::string tooLarge(uintmax_t size, size_t cap) {
  return "it is " + sizeText(size) + ", more than the " + sizeText(cap) + " a file of its kind may hold";
}

// Closes a descriptor on every way out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Hands the descriptor over and forgets it, so that the destructor does not close it again. Used
  // where the result of close matters.
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// write may take only part of the data, so the loop drops what was taken and goes on with the
// rest. A call interrupted by a signal is repeated. On false, errno is still that of the failing
// write, and callers put it into their message.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

struct ScratchWrites {
  bool on = false;
};
bool scratchWrites() { return Context::current().part<ScratchWrites>().on; }

Files::ChangeHook& changeHook() {
  static Files::ChangeHook hook = nullptr;
  return hook;
}

// Makes the rename itself durable: without this a crash just after it can bring the old
// directory entry back.
void syncFolder(const std::filesystem::path& folder) {
  Fd d{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);
}

// Renames without replacing an existing file; false with errno set (EEXIST when taken).
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL and ENOSYS mean that the filesystem or the kernel lacks the flag, and only then is the
  // fallback tried. EEXIST must return here, because keepAside takes it as the cue for its next
  // name.
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // Filesystems without the flag: check first (one process writes this folder).
  struct stat st{};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}
}  // namespace

// On success `reason` is left as it was; Settings::load relies on this when it takes an empty text
// to mean no problem. An empty file is a success with an empty string, not nullopt.
std::optional<std::string> Files::readCapped(const std::filesystem::path& file, size_t maxBytes, std::string& reason,
                                             ReadFault* fault) {
  auto failWith = [&](ReadFault f, std::string why) -> std::optional<std::string> {
    if (fault) *fault = f;
    reason = std::move(why);
    return std::nullopt;
  };
  if (fault) *fault = ReadFault::None;
  // Non-blocking, so that a FIFO put in the file's place cannot stop the game in open or read.
  Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) {
    const int err = errno;
    return failWith(err == ENOENT ? ReadFault::Missing : ReadFault::Unreadable, std::strerror(err));
  }
  struct stat st{};
  // Asks the open descriptor rather than the path, so that type and size belong to the very file
  // read below, even if the name is given to another one meanwhile.
  if (::fstat(f.fd, &st) != 0) return failWith(ReadFault::Unreadable, std::strerror(errno));
  // A folder is somebody's, not a damaged file: it is only unreadable.
  if (S_ISDIR(st.st_mode)) return failWith(ReadFault::Unreadable, "it is a folder, not a file");
  if (!S_ISREG(st.st_mode)) return failWith(ReadFault::NotRegular, "it is " + kindOf(st.st_mode) + ", not a regular file");
  if (static_cast<uintmax_t>(st.st_size) > maxBytes)
    return failWith(ReadFault::TooLarge, tooLarge(static_cast<uintmax_t>(st.st_size), maxBytes));
  std::string out;
  out.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failWith(ReadFault::Unreadable, std::strerror(errno));
    }
    if (n == 0) break;
    // A file that grows while it is read is held to the same cap.
    if (out.size() + static_cast<size_t>(n) > maxBytes)
      return failWith(ReadFault::TooLarge, "it grew past the " + sizeText(maxBytes) + " a file of its kind may hold");
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::optional<std::string> Files::readBytes(const std::filesystem::path& file, std::string* error, size_t maxBytes,
                                            ReadFault* fault) {
  std::string reason;
  auto bytes = readCapped(file, maxBytes, reason, fault);
  if (!bytes) fail(error, "cannot read " + file.string() + ": " + reason);
  return bytes;
}

std::optional<std::string> Files::readText(const std::filesystem::path& file, std::string* error, size_t maxBytes,
                                           ReadFault* fault) {
  auto bytes = readBytes(file, error, maxBytes, fault);
  if (bytes && Utf8::stripBom(*bytes).size() != bytes->size()) bytes->erase(0, 3);
  return bytes;
}

namespace {
// `newMode` counts only when there is no regular file to take the permissions from. Once the
// temporary file exists, every failure up to the rename removes it; after the rename the result is
// true, whatever syncFolder achieves.
bool replaceFile(const std::filesystem::path& file, std::string_view data, mode_t newMode, std::string* error) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // The temporary file goes into the same folder because rename cannot cross filesystems. mkostemp
  // writes the chosen name over the X's in `tmpl`, so tmpPath may be taken from it only
  // afterwards.
  std::string tmpl = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
  Fd tmp{::mkostemp(tmpl.data(), O_CLOEXEC)};
  if (tmp.fd < 0) {
    fail(error, because("write", file, errno) + " (making a temporary file in " + folder.string() + ")");
    return false;
  }
  const std::filesystem::path tmpPath = tmpl;
  auto abandon = [&](const std::string& what, int err) {
    ::close(tmp.release());
    ::unlink(tmpPath.c_str());
    fail(error, because("write", file, err) + " (" + what + ")");
    return false;
  };
  struct stat old{};
  // mkostemp creates the file with mode 0600, so the wanted permissions have to be set in either
  // case. The mask 07777 drops the file type: 0100644 becomes 0644.
  const bool replacing = ::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  ::fchmod(tmp.fd, replacing ? old.st_mode & 07777 : newMode);
  if (!writeAll(tmp.fd, data)) return abandon("writing", errno);
  const bool scratch = scratchWrites();
  // The data must be on disk before the rename. Otherwise a crash could leave the name pointing at
  // a file whose content never arrived, with the old content gone.
  if (!scratch && ::fsync(tmp.fd) != 0) return abandon("flushing to disk", errno);
  // Some filesystems report a failed write only at close, so its result decides whether the rename
  // may happen. errno is saved first because unlink can change it.
  if (::close(tmp.release()) != 0) {
    const int err = errno;
    ::unlink(tmpPath.c_str());
    fail(error, because("write", file, err) + " (closing)");
    return false;
  }
  if (::rename(tmpPath.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpPath.c_str());
    fail(error, because("write", file, err) + " (replacing it)");
    return false;
  }
  if (scratch) return true;
  syncFolder(folder);
  if (changeHook()) changeHook()(file);
  return true;
}
}  // namespace

bool Files::writeAtomic(const std::filesystem::path& file, std::string_view data, std::string* error) {
  return replaceFile(file, data, 0600, error);
}

bool Files::writeOutput(const std::filesystem::path& file, std::string_view data, std::string* error) {
  struct stat st{};
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      fail(error, because("write", file, EISDIR));
      return false;
    }
    // A device or a pipe is written to as it is; replacing its name would not reach the reader.
    Fd out{::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY)};
    if (out.fd < 0) {
      fail(error, because("write", file, errno));
      return false;
    }
    if (!writeAll(out.fd, data)) {
      fail(error, because("write", file, errno));
      return false;
    }
    if (::close(out.release()) != 0) {
      fail(error, because("write", file, errno) + " (closing)");
      return false;
    }
    return true;
  }
  // The process mask can only be read by setting it, hence the two calls. With a mask of 022 a new
  // file gets 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return replaceFile(file, data, 0666 & ~mask, error);
}

std::optional<std::filesystem::path> Files::keepAside(const std::filesystem::path& file, std::string* error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = file.string() + ".damaged-" + stamp;
  // The first try is the bare time stamp, then "-2" and so on up to "-999". Only a taken name
  // moves the loop on; another error ends it at once.
  for (int n = 1; n < 1000; ++n) {
    const std::filesystem::path target = n == 1 ? base : base + "-" + std::to_string(n);
    if (renameNoReplace(file, target)) {
      syncFolder(file.has_parent_path() ? file.parent_path() : std::filesystem::path("."));
      if (changeHook()) changeHook()(target);
      return target;
    }
    if (errno != EEXIST) {
      fail(error, because("keep aside", file, errno));
      return std::nullopt;
    }
  }
  fail(error, "cannot keep aside " + file.string() + ": too many damaged copies named " + base);
  return std::nullopt;
}

void Files::setChangeHook(ChangeHook hook) { changeHook() = hook; }
void Files::setScratchWrites(bool scratch) { Context::current().part<ScratchWrites>().on = scratch; }

void Files::noteChange(const std::filesystem::path& file) {
  if (scratchWrites()) return;
  if (changeHook()) changeHook()(file);
}

int Files::removeStaleTemporaries(const std::filesystem::path& file) {
  // The names writeAtomic makes: ".<name>.tmp-XXXXXX" beside the file.
  const std::string prefix = "." + file.filename().string() + ".tmp-";
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::error_code ec;
  int removed = 0;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Six is the number of characters mkostemp fills in: for "settings.json" the prefix has 19, so
    // only names of 25 match. A temporary file still being written would match as well, which is
    // why this has to run before the first write.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 && it->is_regular_file(ec)) {
      std::error_code removeError;
      if (std::filesystem::remove(it->path(), removeError)) ++removed;
    }
  }
  return removed;
}

}  // namespace engine
