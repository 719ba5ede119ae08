// find_solution LEVEL.lvl [SECONDS]: searches a solution for a level in the headless simulation
// and writes the shortest one found beside the level (LEVEL.solution), or says that none was
// found within the budget (60 s unless given). Exits 0 when it wrote a solution.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "app/runner.h"
#include "engine/content/resources.h"
#include "harness/solution_run.h"
#include "levels/level_run.h"
#include "harness/solution_search.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: find_solution LEVEL.lvl [SECONDS]\n";
    return 2;
  }
  app::registerAllTypes();
  engine::Resources::setContentRoot(app::findContentDir("", argv[0]));
  game::SearchOptions options;
  if (argc == 3) options.budgetSeconds = std::atof(argv[2]);
  const std::filesystem::path level = argv[1];
  const auto scratch = std::filesystem::temp_directory_path() / ("qt-find-solution-" + std::to_string(::getpid()));
  const game::SearchResult r = game::searchSolution(level, options, scratch);
  std::filesystem::remove_all(scratch);
  std::cout << r.runs << " runs, " << r.states << " resting states, " << r.seconds << " s\n";
  if (!r.found) {
    std::cout << "no solution with every star found within the budget\n";
    return 1;
  }
  const std::filesystem::path out = game::solutionFilePath(level);
  std::ofstream(out) << r.text;
  std::cout << "wrote " << out.string() << ":\n" << r.text;
  return 0;
}
