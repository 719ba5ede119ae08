// The player's levels in the data folder: new, duplicate, rename, delete; names that could
// reach outside the folder are refused; a file that is no level text is kept aside with a
// notice; an imported level that the checker refuses is not taken.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "../support/fresh_game.h"
#include "editor/level_store.h"
#include "engine/platform/files.h"
#include "engine/core/notices.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;
using game::LevelStore;

class LevelStoreTest : public qt_test::FreshEngineTest {
protected:
  fs::path folder() const { return dir / "levels"; }
  void put(const std::string& file, const std::string& text) const {
    fs::create_directories(folder());
    std::ofstream(folder() / file, std::ios::binary) << text;
  }
};

TEST_F(LevelStoreTest, LevelsAreMadeCopiedRenamedAndRemovedWithTheirSolutions) {
  LevelStore store(folder());
  EXPECT_TRUE(store.names().empty());
  const auto a = store.create();
  const auto b = store.create();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, "Level 1");
  EXPECT_EQ(*b, "Level 2");
  ASSERT_TRUE(store.writeSolution(*a, "right 10\n"));
  ASSERT_TRUE(store.duplicate(*a, "Copy"));
  EXPECT_EQ(store.solution("Copy"), "right 10\n");
  EXPECT_FALSE(store.duplicate(*a, *b)) << "a copy never replaces a level";
  ASSERT_TRUE(store.rename("Copy", "Renamed_1"));
  ASSERT_TRUE(store.remove(*b));
  EXPECT_EQ(store.names(), (std::vector<std::string>{"Level 1", "Renamed_1"}));
  EXPECT_EQ(store.solution("Renamed_1"), "right 10\n");
  EXPECT_FALSE(fs::exists(folder() / "Copy.solution"));
  EXPECT_EQ(store.read("Renamed_1"), store.read(*a));

  // A level that cannot be removed (here a folder in its place) keeps its solution.
  fs::create_directories(folder() / "Stuck.lvl" / "inside");
  ASSERT_TRUE(store.writeSolution("Stuck", "left 5\n"));
  std::string error;
  EXPECT_FALSE(store.remove("Stuck", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(store.solution("Stuck"), "left 5\n");
}

// The browser build copies the data folder to its persistent store when the change hook says a
// file changed: a removal that did not say so would bring a deleted level back after a reload.
std::vector<std::string>* changesSeen = nullptr;

TEST_F(LevelStoreTest, EveryChangeOfTheStoreReachesTheChangeHookRemovalsToo) {
  LevelStore store(folder());
  ASSERT_TRUE(store.write("A", "grid\n@O\n"));
  ASSERT_TRUE(store.writeSolution("A", "right 1\n"));
  std::vector<std::string> seen;
  changesSeen = &seen;
  struct Unhook {
    ~Unhook() { engine::Files::setChangeHook(nullptr); }
  } unhook;
  engine::Files::setChangeHook([](const fs::path& f) { changesSeen->push_back(f.filename().string()); });
  ASSERT_TRUE(store.rename("A", "B"));
  ASSERT_TRUE(store.remove("B"));
  EXPECT_EQ(seen, (std::vector<std::string>{"B.lvl", "B.solution", "A.lvl", "B.lvl"}));
}

TEST_F(LevelStoreTest, NamesThatCouldLeaveTheFolderAreRefused) {
  LevelStore store(folder());
  for (const char* name : {"", "../outside", "a/b", ".hidden", " lead", "x\n", "a\\b", "0123456789012345678901234567890123456789x"}) {
    std::string error;
    EXPECT_FALSE(store.write(name, "grid\n@O\n", &error)) << name;
    EXPECT_FALSE(store.read(name)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  EXPECT_FALSE(fs::exists(dir / "outside.lvl"));
}

TEST_F(LevelStoreTest, AFileThatIsNoLevelTextIsKeptAsideWithANotice) {
  LevelStore store(folder());
  ASSERT_TRUE(store.write("Good", "grid\n@.O\n###\n"));
  put("Binary.lvl", std::string("grid\n@\0O\n", 9));
  put("Huge.lvl", std::string(game::kLevelFileCap + 1, '#'));
  ASSERT_EQ(::mkfifo((folder() / "Pipe.lvl").c_str(), 0600), 0);
  fs::create_symlink(dir / "elsewhere.lvl", folder() / "Link.lvl");
  std::ofstream(dir / "elsewhere.lvl") << "grid\n@O\n";
  put("Bad Level.lvl", "grid\n??\n");  // checker problems: a level to fix, not a damaged file
  engine::Notices::clear();

  EXPECT_EQ(store.names(), (std::vector<std::string>{"Bad Level", "Good"}));
  for (const char* gone : {"Binary", "Huge", "Pipe", "Link"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder() / (std::string(gone) + ".lvl")))) << gone;
    bool kept = false;
    for (const auto& e : fs::directory_iterator(folder()))
      kept = kept || e.path().filename().string().rfind(std::string(gone) + ".lvl.damaged-", 0) == 0;
    EXPECT_TRUE(kept) << gone;
  }
  const auto notice = engine::Notices::front();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->textId, "UI_NOTICE_LEVEL_DAMAGED");
  // The link's target is left as it was.
  EXPECT_TRUE(fs::is_regular_file(dir / "elsewhere.lvl"));
}

TEST_F(LevelStoreTest, AnImportThatTheCheckerRefusesIsNotTakenAndSaysWhy) {
  LevelStore store(folder());
  const fs::path bad = dir / "two starts.lvl";
  std::ofstream(bad) << "grid\n@@O\n###\n";
  std::vector<std::string> problems;
  EXPECT_FALSE(store.importFrom(bad, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "two starts.lvl:2:2: a second player start; a level has one '@'");
  EXPECT_TRUE(store.names().empty());

  // A good one is taken under a name made of the file's, changed where it may not be a name.
  const fs::path good = dir / "mine (v2).lvl";
  std::ofstream(good) << "grid\n@.O\n###\n";
  const auto name = store.importFrom(good, problems);
  ASSERT_TRUE(name) << problems.front();
  EXPECT_EQ(*name, "mine _v2_");
  EXPECT_EQ(store.importFrom(good, problems), "mine _v2_ 2");
}

TEST_F(LevelStoreTest, AFileCarryingItsSolutionImportsBothByteForByteAndNamesTheFilesLines) {
  LevelStore store(folder());
  // A level with comments and CR LF lines, and a proven solution with a comment and a blank line.
  const std::string level = "# mine\r\nworld 2\r\ngrid\r\n@.O\r\n###\r\n";
  const std::string solution = game::provenSolution(level, "walk right\n\n# the portal\n");
  ASSERT_TRUE(store.write("Mine", level));
  ASSERT_TRUE(store.writeSolution("Mine", solution));
  const std::string carried = game::withSolution(level, solution);
  EXPECT_EQ(game::splitSolution(carried), std::make_pair(level, solution));
  EXPECT_EQ(game::splitSolution(level), std::make_pair(level, std::string())) << "a plain level file carries none";

  const fs::path file = dir / "Mine.lvl";
  std::ofstream(file, std::ios::binary) << carried;
  std::vector<std::string> problems;
  const auto name = store.importFrom(file, problems);
  ASSERT_TRUE(name) << problems.front();
  EXPECT_EQ(store.read(*name), level);
  EXPECT_EQ(store.solution(*name), solution);
  EXPECT_TRUE(game::isProven(*store.read(*name), store.solution(*name)));

  // A refused one names the lines of the file as shared, solution lines included.
  std::ofstream(file, std::ios::binary) << game::withSolution("grid\n@@O\n###\n", "walk right\n");
  EXPECT_FALSE(store.importFrom(file, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "Mine.lvl:3:2: a second player start; a level has one '@'");
}

}  // namespace
}  // namespace editor_test
