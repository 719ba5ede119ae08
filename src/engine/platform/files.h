#pragma once
// Whole-file reads, writes by atomic replace, and keeping a damaged file aside. Failures return
// nullopt or false with a message in `error` (naming the file and the cause); nothing is logged
// here, so that each caller reports in its own words and as often as it wants.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::Files {

/// The most a file of the data folder (the save, the settings) may hold: a few hundred times what
/// the game writes there.
inline constexpr size_t kDataFileCap = size_t{4} << 20;

/// Why a read failed.
enum class ReadFault {
  None,
  Missing,     // no file of that name
  Unreadable,  // it is there but cannot be opened or read (permissions, an I/O error, a folder)
  NotRegular,  // a FIFO, a device, a socket: nothing the game wrote
  TooLarge,    // more than the cap of its kind
};

/// The whole file as bytes, read without ever blocking: the file is opened non-blocking and must
/// be a regular file of at most `maxBytes`. On failure `reason` says why, without the file's name
/// ("it is a FIFO, not a regular file"), and `fault` (when given) what kind of failure it was.
std::optional<std::string> readCapped(const std::filesystem::path& file, size_t maxBytes, std::string& reason,
                                      ReadFault* fault = nullptr);
/// As readCapped; `error` is "cannot read <file>: <reason>".
std::optional<std::string> readBytes(const std::filesystem::path& file, std::string* error = nullptr,
                                     size_t maxBytes = kDataFileCap, ReadFault* fault = nullptr);
/// The whole file as text: the bytes without a leading UTF-8 byte-order mark.
std::optional<std::string> readText(const std::filesystem::path& file, std::string* error = nullptr,
                                    size_t maxBytes = kDataFileCap, ReadFault* fault = nullptr);
/// Replaces the file's content with `data`, all or nothing: writes a temporary file in the same
/// folder, flushes it to disk and renames it over `file`. On failure the old file is untouched and
/// no temporary file is left. A new file is readable by its owner only; a replaced one keeps its
/// permissions.
bool writeAtomic(const std::filesystem::path& file, std::string_view data, std::string* error = nullptr);
/// Writes an output the user asked for (a report, a recording, a picture): a regular file (or a
/// new one) is replaced all or nothing, as writeAtomic does, but a new file gets the usual
/// permissions; what is no regular file (/dev/stdout, a pipe, a device) is written straight
/// to, never replaced. Every write, the flush and the close are checked; `error` names the file
/// and the cause.
bool writeOutput(const std::filesystem::path& file, std::string_view data, std::string* error = nullptr);
/// Renames `file` to "<name>.damaged-<YYYYMMDD-HHMMSS>" (with "-2", "-3" ... when that is taken;
/// an earlier kept file is never overwritten). Returns the new path, or nullopt with `error`.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& file, std::string* error = nullptr);
/// Removes the temporary files that `writeAtomic` of `file` left behind when the program died
/// between writing and renaming; returns how many. Call it before the first write of a run.
int removeStaleTemporaries(const std::filesystem::path& file);

/// Called after each change that `writeAtomic` or `keepAside` made, with the file changed: the
/// browser build starts copying the data folder to its persistent store from it. Null (the
/// default) calls nothing.
using ChangeHook = void (*)(const std::filesystem::path& file);
void setChangeHook(ChangeHook hook);
/// Writes made in the calling context are scratch files (a harness run's save): they are not
/// flushed to disk and do not call the change hook.
void setScratchWrites(bool scratch);
/// Tells the change hook about a change made otherwise (a file removed).
void noteChange(const std::filesystem::path& file);

}  // namespace engine::Files
