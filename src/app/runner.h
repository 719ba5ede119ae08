#pragma once
// Starting a run: the content folder, the registries, the build list and the first scene, and
// the headless frame loop with its report and state dump. The windowed front end (front_end.h)
// starts and ends its runs the same way, through `Session`.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/json_fields.h"

namespace engine {
class World;
class ScriptedInputBackend;
class InputRecorder;
}  // namespace engine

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
  // The front end
  std::optional<bool> fullscreen;  // --fullscreen / --windowed; unset: as last chosen
  int width = 0, height = 0;       // --size; 0: the default window size
  std::string screenshot;          // PNG file: draw offscreen, write the frame after `frames`
  // Levels
  int level = 0;          // --level N (1 to 90): start in that level with its shared and art scenes
  std::string levelFile;  // --level-file PATH: play that level file in place of the level it names
  std::string importFile; // --import PATH: take that level file into the player's own levels
  // Recordings
  std::string record;  // --record FILE: write the run's input, frame-exact, as an input script
  std::string replay;  // --replay FILE: play a recording from the start that it names
};

/// Writes an output the user asked for to `target` ("-": standard output), all or nothing; false
/// with one logged line naming the file and the cause ("the report is not written: cannot write
/// out.json: No space left on device").
bool writeOutput(const std::string& target, std::string_view data, const char* what);

/// The comment lines that open a recording and name how its run started, such as
/// "# start level 1" and "# start seed 0".
std::string recordingHeader(const RunOptions& options);
/// Takes the start that a recording's header names (scene, level or level file, and seed) into
/// `options` and makes the recording its input script. False (logged as "file:line: what") when
/// the file cannot be read or a start line is bad.
bool applyReplayStart(const std::string& file, RunOptions& options);

/// `--verify [LEVELS]`: plays the solutions of the levels headless and prints a line per level;
/// 0 when every one reaches its portal with all its stars.
int runVerify(const std::string& levels, const RunOptions& options, const char* argv0);

/// The content folder: `--content`, else next to the installed binary, else the source tree's.
std::filesystem::path findContentDir(const std::string& overrideDir, const char* argv0);

/// Registers the engine's and the game's component types (once).
void registerAllTypes();

/// One run of the game: the world with the first scene requested, and the scripted input when
/// one was given. Make it with `start`; step it; `finish` writes the report and the dump.
class Session {
public:
  /// Sets up a run; null with `exitCode` set when it cannot start (the reason is logged).
  static std::unique_ptr<Session> start(const RunOptions& options, const char* argv0, int& exitCode);
  ~Session();

  engine::World& world() { return *world_; }
  /// The scripted input, or null when the run has none.
  engine::ScriptedInputBackend* script() const { return script_; }
  /// Runs one frame; false once the run should end (the frames asked for are done, the input
  /// script has ended, the game asked to quit).
  bool step();
  int64_t frames() const { return frames_; }
  /// Ends the run early for another reason ("window closed").
  void stop(std::string reason) { stopReason_ = std::move(reason); }
  bool stopped() const { return !stopReason_.empty(); }
  /// Fixes the screen size the game sees while an input script plays (the script's own screen
  /// commands are then overridden): the window's or the picture's size.
  void setScreenSize(int width, int height);
  /// Fields the front end adds to the report.
  engine::Json& reportExtras() { return extras_; }
  /// Writes the report, the state dump and the recording that were asked for; returns the exit code.
  int finish();

private:
  Session() = default;
  RunOptions options_;
  std::unique_ptr<engine::World> world_;
  engine::ScriptedInputBackend* script_ = nullptr;
  class ScriptInput;
  ScriptInput* scriptInput_ = nullptr;
  std::unique_ptr<engine::InputRecorder> recorder_;
  std::vector<std::string> inputErrors_;
  std::string stopReason_;
  int64_t frames_ = 0;
  engine::Json extras_ = engine::Json::object();
};

/// Runs the frame loop with no window and no sound device; returns the exit code.
int runHeadless(const RunOptions& options, const char* argv0);

}  // namespace app
