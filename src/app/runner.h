#pragma once
// Starting a run: the content folder, the registries, the build list and the first scene, and
// the headless frame loop with its report and state dump.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct RunOptions {
  bool headless = false;
  int scene = 0;
  int64_t frames = -1;  // < 0: until the run ends by itself
  std::string input;    // input script file
  std::string report;   // "-" for standard output
  std::string dump;     // "-" for standard output
  std::string dataDir;
  std::string content;
  std::optional<uint64_t> seed;
};

/// The content folder: `--content`, else next to the installed binary, else the source tree's.
std::filesystem::path findContentDir(const std::string& overrideDir, const char* argv0);

/// Registers the engine's and the game's component types (once).
void registerAllTypes();

/// Runs the frame loop with no window and no sound device; returns the exit code.
int runHeadless(const RunOptions& options, const char* argv0);

}  // namespace app
