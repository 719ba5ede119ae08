#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "app/runner.h"

namespace app {

int run(int argc, char** argv) {
  CLI::App cli{"Quarterturn: a puzzle platformer where tilting turns the level by a quarter turn."};
  cli.set_version_flag("--version", "quarterturn 0.1.0");
  RunOptions o;
  uint64_t seed = 0;
  cli.add_flag("--headless", o.headless, "Run the frame loop with no window and no sound device, as fast as it can");
  cli.add_option("--scene", o.scene, "Start in the scene with this build index (default 0)")->check(CLI::NonNegativeNumber);
  cli.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  cli.add_option("--input", o.input, "Feed a scripted input timeline (see docs/input-scripts.md)")->check(CLI::ExistingFile);
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the game's random source (default 0)");
  cli.add_option("--report", o.report, "Write a JSON report at exit to FILE, or - for standard output");
  cli.add_option("--dump", o.dump, "Write every object with its components' fields as JSON to FILE, or -");
  cli.add_option("--data-dir", o.dataDir, "Folder for the save file and settings (default $XDG_DATA_HOME/quarterturn)");
  cli.add_option("--content", o.content, "Folder holding the game's content (default: found next to the program)");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (*seedOpt) o.seed = seed;
  if (!o.headless) {
    std::cerr << "quarterturn: this build has no window front end yet; running headless (--headless)\n";
    if (o.frames < 0) o.frames = 600;
    if (o.report.empty()) o.report = "-";
  }
  return runHeadless(o, argc > 0 ? argv[0] : nullptr);
}

}  // namespace app
