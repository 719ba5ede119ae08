#pragma once
// The application's data folder: where the save file and the settings store live.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::DataDir {

/// Uses `folder` from now on (the `--data-dir` option); an empty path returns to the default.
void set(const std::filesystem::path& folder);
/// Uses `folder` in the calling context as a scratch folder that only this context writes and
/// whose files need not outlive it (a harness run's): no lock is taken for it, the process's
/// lock on the game's folder stays as it is, and writes in this context are not flushed to disk.
void setScratch(const std::filesystem::path& folder);
/// The folder without creating it: the one set, else $XDG_DATA_HOME/quarterturn (when that is an
/// absolute path), else ~/.local/share/quarterturn.
std::filesystem::path resolve();
/// The folder, created with its parents when missing (a failure is logged once; the path is
/// returned all the same, and writes into it then fail with their own message).
std::filesystem::path path();
/// A file directly inside the folder; nullopt (and a logged error) for an empty name or one that
/// holds '/' or "..", which could reach outside it.
std::optional<std::filesystem::path> file(std::string_view name);

enum class Lock {
  Held,         // this process holds the folder's lock: it alone writes and tidies the folder
  Busy,         // another process holds it: another game runs on this folder
  Unavailable,  // no lock file can be made there (a read-only folder): nobody can write it anyway
};
/// Takes the data folder's advisory lock (flock on its ".lock" file) for this process, or tells
/// that it holds it already; kept until the process ends or another folder is set. When another
/// process holds it, `holder` (if given) says which ("process 4242").
Lock lock(std::string* holder = nullptr);
/// Gives the lock up (it is given up by itself at exit).
void unlock();

}  // namespace engine::DataDir
