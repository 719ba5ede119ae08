#pragma once
// Level solutions: input scripts of macro steps that act on what the game shows, such as
// "walk right until the character's x reaches 2.5" or "wait until it stands still". A solution
// is played by `runSolution` (solution_run.h), which turns it into frame-exact input as it goes.
//
// One step per line; "#" starts a comment:
//   right N | left N                hold the walking key N frames
//   right until X | left until X    walk until the character's x (world, screen axes) is >= X
//                                   (right) or <= X (left); fails when blocked for kBlockedFrames
//                                   or after kMaxStepFrames
//   jump [right|left [N | until X]] press jump, walking from the same frame when a side is given
//   tilt right | tilt left          turn the device a quarter turn (one key press)
//   settle                          wait until the character stands still on ground (at most kMaxStepFrames)
//   wait N                          N frames with nothing pressed
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct SolutionStep {
  enum class Kind { Walk, Jump, Tilt, Settle, Wait };
  Kind kind = Kind::Wait;
  int side = 0;        // walking or tilt side: -1 left, +1 right, 0 none
  int frames = 0;      // walking or waiting frames (0 with `until`)
  bool until = false;  // walk until x reaches `x`
  float x = 0;
  int line = 0;
};

struct Solution {
  std::string file;
  std::vector<SolutionStep> steps;
  std::vector<std::string> errors;  // "file:line: what is wrong"
  bool ok() const { return errors.empty(); }
};

/// The most frames that a step waiting for a condition may take before the run counts as stuck.
constexpr int kMaxStepFrames = 600;
/// Frames without headway after which a walk `until` x counts as blocked by a wall.
constexpr int kBlockedFrames = 30;

/// Parses solution text; `file` names it in messages. Every bad line is listed.
Solution parseSolution(std::string_view text, const std::string& file);
/// Reads and parses a solution file.
Solution loadSolution(const std::filesystem::path& path);
/// The text of a step as it is written in a solution file.
std::string stepText(const SolutionStep& step);

}  // namespace game
