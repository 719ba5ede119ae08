#include "app/cli.h"

#include <CLI/CLI.hpp>

namespace app {

int run(int argc, char** argv) {
  CLI::App cli{"Quarterturn"};
  CLI11_PARSE(cli, argc, argv);
  return 0;
}

}  // namespace app
