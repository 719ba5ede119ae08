#pragma once
// The player's own levels: "<name>.lvl" files in the folder "levels" of the data folder, each
// with "<name>.solution" beside it once the solution search has found one. Every read goes
// through the data folder's capped reader for regular files; a file there that is no level text
// (not a regular file, far too large, binary) is kept aside with a notice, as a damaged save is.
//
// A solution that proves its level starts with the line "# proven <hash>", the hash of the
// level's text and the rest of the solution: any change to either takes the mark away.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/level_model.h"

namespace game {

/// The hash of a level and its solution steps that a "proven" mark holds (16 hex digits).
std::string proofHash(std::string_view levelText, std::string_view solutionSteps);
/// The solution file's text for steps found for a level: the mark, then the steps.
std::string provenSolution(std::string_view levelText, std::string_view solutionSteps);
/// True when `solutionText` starts with a mark that matches the level and the steps after it.
bool isProven(std::string_view levelText, std::string_view solutionText);

/// One file that carries a level and its solution, for sharing where a single file travels (a
/// download from the browser): each line of the solution behind "#> " (comments of the level's
/// header, so the file is a level file as it stands), then the level's text unchanged.
std::string withSolution(std::string_view levelText, std::string_view solutionText);
/// The level's text and the solution ("" when none) of a file that `withSolution` made; any other
/// level file comes back whole with no solution.
std::pair<std::string, std::string> splitSolution(std::string_view text);

class LevelStore {
public:
  /// The store in `folder` (made on the first write).
  explicit LevelStore(std::filesystem::path folder);
  /// The store of the data folder: its folder "levels".
  static LevelStore inDataFolder();

  const std::filesystem::path& folder() const { return folder_; }
  /// A name the store takes: 1 to 40 letters, digits, spaces, '-' and '_', not starting with a space.
  static bool validName(std::string_view name);
  /// The levels by name, sorted; files that are no level text are kept aside first.
  std::vector<std::string> names();
  /// The level's text, or nullopt (with `error`) when it is missing or was kept aside.
  std::optional<std::string> read(const std::string& name, std::string* error = nullptr);
  /// Its solution's text ("" when it has none).
  std::string solution(const std::string& name);
  /// Writes the level's text (atomically); its solution goes unless `solution` is given.
  bool write(const std::string& name, std::string_view text, std::string* error = nullptr);
  bool writeSolution(const std::string& name, std::string_view text, std::string* error = nullptr);
  /// A new level under a free name ("Level 1", "Level 2", ...); returns the name.
  std::optional<std::string> create(std::string* error = nullptr);
  /// A copy under `to` (which must be free), with its solution.
  bool duplicate(const std::string& from, const std::string& to, std::string* error = nullptr);
  bool rename(const std::string& from, const std::string& to, std::string* error = nullptr);
  /// Removes the level and its solution.
  bool remove(const std::string& name, std::string* error = nullptr);
  bool exists(const std::string& name) const;

  /// Writes the level to `file` and its solution beside it ("<file without .lvl>.solution").
  bool exportTo(const std::string& name, const std::filesystem::path& file, std::string* error = nullptr);
  /// Reads a level file (and its solution: the one it carries, else the one beside it) into the
  /// store under a free name made from the file's; a file the checker refuses is not taken, and
  /// `problems` lists why.
  std::optional<std::string> importFrom(const std::filesystem::path& file, std::vector<std::string>& problems);

private:
  std::filesystem::path levelPath(const std::string& name) const { return folder_ / (name + ".lvl"); }
  std::filesystem::path solutionPath(const std::string& name) const { return folder_ / (name + ".solution"); }
  std::optional<std::string> readChecked(const std::filesystem::path& file, std::string* error);
  std::string freeName(const std::string& base) const;
  bool ensureFolder(std::string* error);
  std::filesystem::path folder_;
};

}  // namespace game
