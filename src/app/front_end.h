#pragma once
// The front end: the game in an SDL window, with sound and input devices, or drawn offscreen
// for a screenshot. The simulation runs at the engine's fixed 60 steps a second; the window is
// drawn whenever what it shows has changed, and the loop sleeps between steps (and waits for
// events while the window is minimised).
#include <string_view>
#include <vector>

#include "app/runner.h"

namespace app {

/// The window's size when --size does not give one.
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;

/// Runs the game in a window until it is closed, the game quits or the frames asked for are
/// done; returns the exit code. With no display it says so and returns 1.
int runWindowed(const RunOptions& options, const char* argv0);

/// Runs `options.frames` frames (1 when not given) without a window and writes the last one,
/// drawn by the software renderer at --size, as a PNG to `options.screenshot`. Needs no display.
int runScreenshot(const RunOptions& options, const char* argv0);

/// Reads "WxH" (for example "1920x1080"), each from 64 to 16384; false when it is not that.
bool parseSize(std::string_view text, int& width, int& height);

/// The `q` quantile (0 to 1) of ascending `sorted` values by nearest rank: the smallest value
/// with at least q of them at or below it. `sorted` must not be empty.
float nearestRank(const std::vector<float>& sorted, double q);

}  // namespace app
