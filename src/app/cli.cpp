/*
 * Turns the command line into one RunOptions value and hands it to one of four runners, whose
 * result becomes the exit code. Most options are bound straight to fields of that value, while the
 * seed, frame count and window size are first kept as text, checked by validators during the parse
 * and converted only after it has succeeded. A parse that throws ends the run before any runner
 * starts.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>

#include "app/front_end.h"
#include "app/runner.h"

namespace app {

namespace {
// A whole number of digits only, in [0, max]: CLI11's own conversions would take "-1" for a seed
// as 18446744073709551615 and say "At Most 1 required but received 2" for a number too long.
template <class T>
CLI::Validator wholeNumber(T max, std::string what) {
  // CLI11 takes an empty string from a validator as acceptance and other text as the error to
  // show. The lambda captures `max` and `what` by value because the option keeps it after this
  // function has returned.
  return CLI::Validator(
      [max, what](std::string& s) {
        T n = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // The sign test matters for signed types, where from_chars would accept "-5". The `end`
        // test refuses "12x", which from_chars would read as 12, and `ec` catches overflow:
        // 18446744073709551616 is one too many for uint64_t.
        if (!s.empty() && s[0] != '-' && s[0] != '+' && ec == std::errc() && end == s.data() + s.size() && n <= max)
          return std::string();
        return "expected " + what + ": a whole number from 0 to " + std::to_string(max) + ", not " + s;
      },
      "");
}

// Reports no error: text that doesn't parse gives 0, so call it only on text that wholeNumber has
// accepted for the same type.
template <class T>
T asNumber(const std::string& s) {
  T n = 0;
  std::from_chars(s.data(), s.data() + s.size(), n);
  return n;
}
}  // namespace

int run(int argc, char** argv) {
  CLI::App cli{"Quarterturn: a puzzle platformer where tilting turns the level by a quarter turn."};
  cli.set_version_flag("--version", "quarterturn 0.1.0");
  RunOptions o;
  // Bound as strings so that wholeNumber judges the text as typed, before any numeric conversion.
  std::string seed, frames;
  std::string size;
  cli.add_flag("--headless", o.headless, "Run the frame loop with no window and no sound device, as fast as it can");
  cli.add_option("--scene", o.scene, "Start in the scene with this build index (default 0); a level's scene (3 to 92) comes with its shared and art scenes, as --level does")->type_name("N")->check(CLI::NonNegativeNumber);
  auto* framesOpt = cli.add_option("--frames", frames, "Stop after this many frames")
                        ->type_name("N")
                        ->check(wholeNumber(std::numeric_limits<int64_t>::max(), "a count of frames"));
  cli.add_option("--input", o.input, "Feed a scripted input timeline (see docs/input-scripts.md)")->type_name("FILE")->check(CLI::ExistingFile);
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the game's random source (default 0)")
                      ->type_name("N")
                      ->check(wholeNumber(std::numeric_limits<uint64_t>::max(), "a seed"));
  cli.add_option("--report", o.report, "Write a JSON report at exit to FILE, or - for standard output")->type_name("FILE");
  cli.add_option("--dump", o.dump, "Write every object with its components' fields as JSON to FILE, or -")->type_name("FILE");
  cli.add_option("--data-dir", o.dataDir, "Folder for the save file and settings (default $XDG_DATA_HOME/quarterturn)")->type_name("DIR");
  cli.add_option("--content", o.content, "Folder holding the game's content (default: found next to the program)")->type_name("DIR");
  bool fullscreen = false, windowed = false;
  auto* fullFlag = cli.add_flag("--fullscreen", fullscreen, "Start in the full screen (F11 or Alt+Enter switches)");
  auto* windowFlag = cli.add_flag("--windowed", windowed, "Start in a window (the default; the last choice is remembered)");
  // Exclusion works both ways, so giving both flags is a parse error and the order of the two
  // assignments after the parse doesn't matter.
  fullFlag->excludes(windowFlag);
  cli.add_option("--size", size, "Window size, or the screenshot's, in pixels as WxH (default 1280x720)")
      ->check(CLI::Validator(
          [](std::string& s) {
            // These two only satisfy parseSize's signature and are dropped; the accepted text is
            // parsed again into the options after the parse.
            int w = 0, h = 0;
            return parseSize(s, w, h) ? std::string() : "expected WxH, each from 64 to 16384, such as 1920x1080";
          },
          ""))
      ->type_name("WxH");
  cli.add_option("--screenshot", o.screenshot,
                 "Draw without a window and write the frame after --frames N (default 1) to FILE as PNG; needs no display")
      ->type_name("FILE");
  cli.add_option("--level", o.level, "Start level N (1 to 90) directly, with its shared and art scenes")
      ->type_name("N")
      ->check(CLI::Range(1, 90));
  cli.add_option("--level-file", o.levelFile, "Play this level file (docs/levels.md) in place of the level it names")
      ->type_name("PATH")
      ->check(CLI::ExistingFile);
  cli.add_option("--import", o.importFile,
                 "Take this level file (and the solution it carries or that lies beside it) into your own levels, "
                 "where Create lists it; it is checked as the editor's Import does")
      ->type_name("PATH")
      ->check(CLI::ExistingFile);
  cli.add_option("--record", o.record, "Write the run's input, frame-exact, to FILE as an input script that --replay plays")
      ->type_name("FILE");
  auto* replayOpt = cli.add_option("--replay", o.replay,
                                   "Play a recording made with --record, from the scene or level and seed it started with")
                        ->type_name("FILE")
                        ->check(CLI::ExistingFile);
  // CLI11 looks these names up at once and throws if one is missing, outside the try block below,
  // so this loop must stay after the declarations of all five options.
  for (const char* other : {"--input", "--scene", "--level", "--level-file", "--seed"}) replayOpt->excludes(other);
  std::string verify;
  // With zero values allowed, a bare --verify leaves the text empty, so whether it was given has
  // to be asked of the option, not of the string.
  auto* verifyOpt = cli.add_option("--verify", verify,
                                   "Play the shipped solutions of LEVELS (\"1-15\", \"3,7\"; none: every level) "
                                   "headless and report each; fails unless all reach the portal with all stars")
                        ->type_name("LEVELS")
                        ->expected(0, 1);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here too, as exceptions: exit prints their text and returns 0,
    // while for a real error it prints the message and returns a nonzero code.
    return cli.exit(e);
  }
  // An option converts to true when it appeared on the command line, so without --seed or --frames
  // the defaults in RunOptions stand.
  if (*seedOpt) o.seed = asNumber<uint64_t>(seed);
  if (*framesOpt) o.frames = asNumber<int64_t>(frames);
  // With neither flag given the field is left alone, which keeps "no choice made" apart from an
  // explicit --windowed.
  if (fullscreen) o.fullscreen = true;
  if (windowed) o.fullscreen = false;
  if (!size.empty()) parseSize(size, o.width, o.height);
  const char* argv0 = argc > 0 ? argv[0] : nullptr;
  // The first match wins: --verify goes before --screenshot, and both before --headless, so
  // --headless --screenshot x.png runs the screenshot path.
  if (*verifyOpt) return runVerify(verify, o, argv0);
  if (!o.screenshot.empty()) return runScreenshot(o, argv0);
  if (o.headless) return runHeadless(o, argv0);
  return runWindowed(o, argv0);
}

}  // namespace app
