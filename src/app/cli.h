#pragma once

namespace app {

/// Parses the command line and runs the game, the headless runner or a tool; returns the exit code.
int run(int argc, char** argv);

}  // namespace app
