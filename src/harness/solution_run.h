#pragma once
// Playing a level with a solution headless, replaying a recorded run on it, and verifying the
// shipped solutions (`--verify`): the test harness of the levels, linked by the program's
// command line, the tests and the tools, never by the game.
//
// Call these after the component types are registered and the content folder is set.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/core/context.h"
#include "engine/input/input_script.h"
#include "engine/reflect/json_fields.h"
#include "harness/solution.h"

namespace game {

/// The solution beside a level file: the same name ending in ".solution".
std::filesystem::path solutionFilePath(const std::filesystem::path& levelFile);

/// What a solution run did.
struct LevelRunReport {
  std::string level;       // the level file
  bool loaded = false;     // the level built without problems
  bool reachedPortal = false;
  int stars = 0;           // stars collected
  int starsInLevel = 0;    // stars the level holds
  int deaths = 0;
  int turns = 0;           // quarter turns of the level
  int64_t frames = 0;
  std::string problem;     // why the run did not pass ("" when it did)
  std::string recorded;    // the run's input, frame-exact, as an input script
  std::string trail;       // after each step: its line, the character's x and y, the gravity direction
  float endX = 0, endY = 0;  // where the character was when the run ended (world axes)
  float endScreenX = 0;      // the same x from the root of the map section in view (screen x)
  int endGravity = 3;
  int starMask = 0;        // which stars (bit n-1 for star n) were collected
  // What else of the level a run can change, as text: where the boxes and the boss are, which
  // floor switches are pressed, which wind groups blow, how many sand bricks still stand, and
  // where each running lift is in its cycle (to a quarter unit). Two runs that end with the
  // same text left the level the same.
  std::string elementState;
  /// Something in the level moves on its own (a running lift), so standing still for a while
  /// changes what the next move meets.
  bool movesOnItsOwn = false;
  /// Reached the portal (or brought the boss into its portal) with every star of the level.
  bool passed() const { return loaded && reachedPortal && stars == starsInLevel && problem.empty(); }
  engine::Json json() const;
};

/// Plays `solution` on `level` headless, in a world of its own, from a fresh save in
/// `scratchDir` (made and emptied). The current world, if any, is left alone while no other
/// world exists: call it when no world is running.
LevelRunReport runSolution(const std::filesystem::path& level, const std::filesystem::path& solution,
                           const std::filesystem::path& scratchDir);

/// The same with a solution already parsed (the solution search uses it). With `caches`, the
/// run starts with the content caches of the run that last used them and leaves its own there.
LevelRunReport runSolutionSteps(const std::filesystem::path& level, const Solution& solution,
                                const std::filesystem::path& scratchDir, engine::Context::Caches* caches = nullptr);

/// Plays a frame-exact input script (a recorded run, `LevelRunReport::recorded`) on `level` the
/// same way, until the script ends, the portal is reached or the character dies.
LevelRunReport replayOnLevel(const std::filesystem::path& level, engine::InputScript script,
                             const std::filesystem::path& scratchDir);

/// Verifies the solutions of levels `numbers` (1 to 90; empty: every level with a file) and
/// writes one line per level and a closing count to `out`; returns 0 when every one passed,
/// else 1. Each run uses a fresh save in a scratch folder under `scratchDir`.
int verifyLevels(const std::vector<int>& numbers, const std::filesystem::path& scratchDir, std::ostream& out);
/// Reads "--verify" arguments: "", "5", "1-15", "1,3,7-9". False (with `error`) when bad.
bool parseLevelList(const std::string& text, std::vector<int>& numbers, std::string& error);

}  // namespace game
