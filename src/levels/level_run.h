#pragma once
// Playing a level with a solution headless, and the program's entry points for levels: which
// scenes a level loads, a level file played in place of a level of the build, and verifying
// shipped solutions.
//
// Call these after the component types are registered and the content folder is set.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/content/scene_file.h"
#include "engine/input/input_script.h"
#include "engine/reflect/json_fields.h"
#include "levels/solution.h"

namespace game {

constexpr int kLevelCount = 90;

/// The build index of level n (1 to 90): n + 2.
constexpr int levelBuildIndex(int n) { return n + 2; }
/// The art scene added after a level of `world` (1 to 6) in a build of `sceneCount` scenes.
int artSceneForWorld(int world, int sceneCount);
/// The level file of level n (1 to 90) in the content folder: levels/<w>-<nn>.lvl.
std::filesystem::path levelFilePath(int n);
/// The solution beside a level file: the same name ending in ".solution".
std::filesystem::path solutionFilePath(const std::filesystem::path& levelFile);

/// Whether level n's file exists and passes every check; when not, logs why (once per level,
/// each problem as "file:line:column: what"). For the level selection, to show a level as
/// unavailable.
bool levelAvailable(int n);

/// Installs the world's scene loader for `build` (as SceneFiles::install does) with `levelFile`
/// in the place of the level that its header names; returns that level's build index, or -1
/// (logged) when the file cannot be read or is bad. Call it once the world exists.
int installLevelFile(const engine::BuildList& build, const std::filesystem::path& levelFile);
/// Starts level `buildIndex` as the game does: the level replacing everything, then the shared
/// scene (sceneCount - 1) and the world's art scene added, at the next frame.
void requestLevelLoad(int buildIndex);

/// Sets the game's class-level state (the player's flags, gravity, the star counter, the menu
/// and boss flags, the fade panel's next load) as it is when the program starts, so that a run
/// or a test starts fresh.
void resetProgramState();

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
  // floor switches are pressed, which wind groups blow, how many sand bricks still stand. Two
  // runs that end with the same text left the level the same.
  std::string elementState;
  /// Reached the portal (or brought the boss into its portal) with every star of the level.
  bool passed() const { return loaded && reachedPortal && stars == starsInLevel && problem.empty(); }
  engine::Json json() const;
};

/// Plays `solution` on `level` headless, in a world of its own, from a fresh save in
/// `scratchDir` (made and emptied). The current world, if any, is left alone while no other
/// world exists: call it when no world is running.
LevelRunReport runSolution(const std::filesystem::path& level, const std::filesystem::path& solution,
                           const std::filesystem::path& scratchDir);

/// The same with a solution already parsed (the solution search uses it).
LevelRunReport runSolutionSteps(const std::filesystem::path& level, const Solution& solution,
                                const std::filesystem::path& scratchDir);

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
