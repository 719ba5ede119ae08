// Building level scenes and playing solutions on them: what the builder makes, how the level
// format plugs into scene loading, how runs report deaths and stuck steps, and that a run's
// recorded input replays to the same result.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "elements/tutor_level.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "levels/level_builder.h"
#include "harness/solution_run.h"
#include "levels/level_run.h"
#include "levels/register_levels.h"
#include "harness/solution.h"
#include "harness/solution_search.h"
#include "player/gravity_ctrl.h"
#include "player/rotate_ctrl.h"

namespace levels_test {
namespace {

namespace fs = std::filesystem;
using namespace engine;

// The tests hand level files to the builder, the scene loader, the solution runner and the search,
// then check the objects or the report that come back. The level files come from the test data
// folder, from the shipped content, or are written on the spot. The content root is process-wide
// state: the fixture sets it to the shipped content before a test and again after it, and a few
// tests point it at the test data in between. A World has to exist before a level is built or
// loaded, as the builder is not told which world to fill. Parsing of solutions and level lists
// needs no world and is tested without the fixture.
const fs::path kData = fs::path(QT_TEST_DATA_DIR) / "levels";

class LevelRunTest : public qt_test::FreshGameTest {
protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    game::registerLevelsTypes();
  }
  fs::path scratch() const { return dir / "scratch"; }
};

TEST_F(LevelRunTest, TheBuilderMakesTheLevelRootBricksElementsAndTutorial) {
  World world;
  const auto parsed = game::loadLevelFile(kData / "tutorial.lvl");
  ASSERT_TRUE(parsed.ok());
  // The world is not passed in, so `world` must already be constructed here; the lookups below
  // find the new objects in it.
  ASSERT_TRUE(game::buildLevel(parsed));
  Object* map = world.find("Map");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->tag, "Map");
  EXPECT_NE(map->getComponent<game::GravityCtrl>(), nullptr);
  EXPECT_NE(map->getComponent<game::RotateCtrl>(), nullptr);
  // The floor and the ceiling are one collider each, eight cells long; the side walls of the
  // middle row are single cells.
  Object* floor = world.find("Map/BrickRun2");
  ASSERT_NE(floor, nullptr);
  // One collider of width 8 at x = 0 spans -4 to 4, while the eight child bricks keep their own
  // objects.
  EXPECT_EQ(floor->getComponent<BoxCollider>()->size, Vec3(8, 1, 1));
  EXPECT_EQ(floor->transform.localPosition, Vec3(0, -1, 0));
  EXPECT_EQ(floor->children().size(), 8u);
  // The character stands at the centre of its start cell.
  Object* player = world.find("Map/Player");
  ASSERT_NE(player, nullptr);
  // Eight cells centred on x = 0 have their centres at -3.5, -2.5 and so on up to 3.5, so -2.5 is
  // the second column, one row above the floor at y = -1.
  EXPECT_EQ(player->transform.localPosition, Vec3(-2.5f, 0, 0));
  EXPECT_NE(world.find("Main Camera"), nullptr);
  // The tutorial lists its steps in order, each with its hint; the second step's star waits.
  auto* tutorial = world.findObjectOfType<game::TutorLevel>();
  ASSERT_NE(tutorial, nullptr);
  ASSERT_EQ(tutorial->tutors.size(), 2u);
  EXPECT_EQ(tutorial->tutors[0].tutorObj.get(), map->findChild("Step1"));
  EXPECT_EQ(tutorial->tutors[1].tutorUI.get()->name, "Hint2");
  ASSERT_NE(tutorial->tutors[1].star.get(), nullptr);
  EXPECT_FALSE(tutorial->tutors[1].star.get()->activeSelf());
  EXPECT_EQ(tutorial->tutors[0].star.get(), nullptr);
}

TEST_F(LevelRunTest, LevelFilesLoadThroughTheBuildListAndABadOneLeavesTheSceneEmpty) {
  World world;
  BuildList build;
  for (int i = 0; i < 100; ++i) build.add("levels/1-01.lvl");
  SceneFiles::install(build);
  ASSERT_TRUE(world.loadSceneNow(3));
  EXPECT_NE(world.find("Map/Player"), nullptr);
  qt_test::useContent(kData.parent_path());  // levels/broken.lvl of the test data
  LogCapture log;
  build = BuildList();
  for (int i = 0; i < 100; ++i) build.add("levels/broken.lvl");
  SceneFiles::install(build);
  EXPECT_FALSE(world.loadSceneNow(4));
  EXPECT_TRUE(log.contains("broken.lvl:5:5: unknown grid character '?'")) << log.text();
  EXPECT_EQ(world.find("Map"), nullptr);
}

TEST_F(LevelRunTest, ABadOrMissingLevelIsUnavailableAndTheLogSaysWhy) {
  EXPECT_TRUE(game::levelAvailable(1));
  LogCapture log;
  qt_test::useContent(kData.parent_path());  // the test data: levels/ without 6-15.lvl
  EXPECT_FALSE(game::levelAvailable(90)) << "no file";
  EXPECT_TRUE(log.contains("6-15.lvl: cannot read the level file")) << log.text();
  EXPECT_FALSE(game::levelAvailable(0));
  EXPECT_FALSE(game::levelAvailable(91));
}

TEST_F(LevelRunTest, ALevelFileTakesThePlaceOfTheLevelItsHeaderNames) {
  World world;
  BuildList build;
  for (int i = 0; i < 100; ++i) build.add("levels/1-01.lvl");
  // The result is the scene index. Level 1 sits at scene 3, so level n sits at n + 2 and level 6
  // gives 8. The changed list is in force at once: the test loads scene 8 without installing the
  // list itself.
  EXPECT_EQ(game::installLevelFile(build, kData / "spike_walk.lvl"), 8);  // world 1, level 6
  ASSERT_TRUE(world.loadSceneNow(8));
  EXPECT_NE(world.find("Map/Spike1"), nullptr);
  ASSERT_TRUE(world.loadSceneNow(3));
  EXPECT_EQ(world.find("Map/Spike1"), nullptr) << "the other levels are the build's";
  // Passes only when "Step1" is absent and "TutorStart" is present, which tells the shipped first
  // level from the tutorial of the test data.
  EXPECT_NE(world.find("Map/Step1") ? nullptr : world.find("Map/TutorStart"), nullptr);
  LogCapture log;
  // A file that does not parse gives -1 instead of an index, and the reason goes to the log.
  EXPECT_EQ(game::installLevelFile(build, kData / "broken.lvl"), -1);
  EXPECT_TRUE(log.contains("broken.lvl:5:5"));
}

TEST_F(LevelRunTest, RunsReportDeathsStuckStepsAndBadFiles) {
  struct Case {
    const char* name;
    const char* level;
    const char* solution;
    bool loaded;
    int deaths;
    // An empty string is found at position 0 of any text, so a case with "" leaves the problem
    // unchecked.
    std::string problem;  // part of the report's problem
  };
  const std::vector<Case> cases = {
      {"walks into a spike", "spike_walk.lvl", "spike_walk.solution", true, 1, "the character died"},
      {"a step that never ends", "spike_walk.lvl", "never_there.solution", true, 1, ""},
      {"a broken level", "broken.lvl", "spike_walk.solution", false, 0, "broken.lvl:5:5: unknown grid character"},
      {"a broken solution", "spike_walk.lvl", "bad_lines.solution", false, 0, "bad_lines.solution:2: cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    const game::LevelRunReport r = game::runSolution(kData / c.level, kData / c.solution, scratch());
    EXPECT_FALSE(r.passed());
    EXPECT_FALSE(r.reachedPortal);
    // `loaded` tells the two kinds of failure apart: a run that was played and lost, and one that
    // never began because a file could not be read.
    EXPECT_EQ(r.loaded, c.loaded);
    EXPECT_EQ(r.deaths, c.deaths);
    EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
  }
  // Without the spike in the way the wall stops the character, and the step gives up naming its line.
  const fs::path open = scratch().string() + "-open.lvl";
  {
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the run opens it.
    std::ofstream(open) << "grid\n########\n#@....O#\n########\n";
  }
  const game::LevelRunReport r = game::runSolution(open, kData / "never_there.solution", scratch());
  fs::remove(open);
  EXPECT_TRUE(r.reachedPortal) << "the portal lies on the way";
  EXPECT_EQ(r.problem, "");
}

TEST_F(LevelRunTest, ASolutionRunsRecordedInputReplaysToTheSameResult) {
  const fs::path level = game::levelFilePath(1);
  const game::LevelRunReport played = game::runSolution(level, game::solutionFilePath(level), scratch());
  ASSERT_TRUE(played.passed()) << played.problem;
  // At least one turn is wanted, so that the comparison below covers a rotation of the level and
  // not just walking.
  ASSERT_GE(played.turns, 1);
  InputScript script = InputScript::parse(played.recorded, "recorded");
  ASSERT_TRUE(script.ok());
  // The script is moved into the replay, so its `ok()` has to be checked before this call.
  const game::LevelRunReport replayed = game::replayOnLevel(level, std::move(script), scratch());
  EXPECT_TRUE(replayed.passed()) << replayed.problem;
  // Equal frame counts are the strict part: a replay that drifted by one frame could still pass
  // with the same stars and turns.
  EXPECT_EQ(replayed.frames, played.frames);
  EXPECT_EQ(replayed.stars, played.stars);
  EXPECT_EQ(replayed.turns, played.turns);
}

TEST(SolutionTest, ReadsMacroStepsAndNamesBadLines) {
  const game::Solution s = game::parseSolution(
      "right 10   # walk\n"
      "left until -2.5\n"
      "jump\n"
      "jump right until 1.5\n"
      "tilt left\n"
      "settle\n"
      "wait 30\n",
      "ok.solution");
  ASSERT_TRUE(s.ok()) << s.errors.front();
  std::vector<std::string> texts;
  // Each step is turned back into text, so one comparison covers its kind, direction and number;
  // spare spaces and the "#" comment are gone by then.
  for (const game::SolutionStep& step : s.steps) texts.push_back(game::stepText(step));
  EXPECT_EQ(texts, (std::vector<std::string>{"right 10", "left until -2.5", "jump", "jump right until 1.5", "tilt left",
                                             "settle", "wait 30"}));
  // Five bad lines give five errors, so parsing goes on after a bad line. They are a missing
  // amount, a zero wait, a missing side, an unknown word and a target that is not a number.
  const game::Solution bad = game::parseSolution("right\nwait 0\ntilt\nhop\nleft until x\n", "bad.solution");
  ASSERT_EQ(bad.errors.size(), 5u);
  // rfind with position 0 can match at the start only, which makes it a test for a prefix. Index 3
  // is the fourth line, "hop".
  EXPECT_EQ(bad.errors[3].rfind("bad.solution:4: cannot read \"hop\"", 0), 0u) << bad.errors[3];
}

TEST(LevelListTest, ReadsNumbersAndRanges) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> numbers;
  };
  const std::vector<Case> cases = {
      {"", true, {}},        {"5", true, {5}},       {"1-3,7", true, {1, 2, 3, 7}}, {"90", true, {90}},
      {"0", false, {}},      {"91", false, {}},      {"3-1", false, {}},            {"a", false, {}},
      {"1-2-3", false, {}},  {",,,", false, {}},     {"99999999999", false, {}},    {"2-99999999999", false, {}},
      {" 3, 5 ", true, {3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int> numbers;
    std::string error;
    EXPECT_EQ(game::parseLevelList(c.text, numbers, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(numbers, c.numbers);
    }
  }
}

TEST_F(LevelRunTest, VerifyPrintsALinePerLevelAndFailsUnlessEveryOnePasses) {
  std::ostringstream out;
  EXPECT_EQ(game::verifyLevels({1, 2}, scratch(), out), 0);
  EXPECT_NE(out.str().find("level  1 ok  : portal yes, stars 3/3, deaths 0, turns 1"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("2 passed, 0 failed"), std::string::npos);
  // A level with no file fails.
  qt_test::useContent(kData.parent_path());
  std::ostringstream missing;
  EXPECT_EQ(game::verifyLevels({90}, scratch(), missing), 1);
  EXPECT_NE(missing.str().find("0 passed, 1 failed"), std::string::npos) << missing.str();
}

}  // namespace
}  // namespace levels_test

namespace levels_test {
namespace {

TEST_F(LevelRunTest, TheSearchFindsAShortSolutionThatVerifies) {
  // Bounded by runs, not by the clock, so a slow or busy machine (or the checking build) searches
  // exactly as far as a fast one.
  game::SearchOptions options;
  options.budgetSeconds = 1e9;
  options.maxRuns = 2000;
  const game::SearchResult r = game::searchSolution(kData / "search_turn.lvl", options, scratch());
  ASSERT_TRUE(r.found) << r.runs << " runs";
  std::cout << "[ figures  ] found in " << r.runs << " runs\n";
  // Tilt and walk up: two moves, each followed by a settle, and a closing wait.
  const game::Solution s = game::parseSolution(r.text, "found");
  ASSERT_TRUE(s.ok());
  ASSERT_EQ(s.steps.size(), 5u) << r.text;
  EXPECT_EQ(game::stepText(s.steps[0]), "tilt right");
  const fs::path file = scratch().string() + ".solution";
  std::ofstream(file) << r.text;
  const game::LevelRunReport run = game::runSolution(kData / "search_turn.lvl", file, scratch());
  fs::remove(file);
  EXPECT_TRUE(run.passed()) << run.problem;
}

TEST_F(LevelRunTest, TheSearchSaysWhenItFindsNothingInItsBudget) {
  game::SearchOptions options;
  options.maxMoves = 1;
  const game::SearchResult r = game::searchSolution(kData / "search_turn.lvl", options, scratch());
  EXPECT_FALSE(r.found);
  EXPECT_GT(r.runs, 0);
  // Every one-move line was played: a solution needs two moves or more.
  EXPECT_TRUE(r.exhausted);
  EXPECT_EQ(r.leastMoves, 2);

  // Bounded by runs before the first line of two moves: only one-move lines are ruled out.
  options.maxMoves = 24;
  options.maxRuns = 3;
  const game::SearchResult bounded = game::searchSolution(kData / "search_turn.lvl", options, scratch());
  EXPECT_FALSE(bounded.found);
  EXPECT_FALSE(bounded.exhausted);
  EXPECT_EQ(bounded.leastMoves, 1);
}

TEST_F(LevelRunTest, ARestingStateOfARunningLiftHoldsItsPhaseSoTheSearchCanWait) {
  // Standing still where a lift runs changes what the next move meets: the resting state keeps
  // the platforms' height, or the search would take a wait for a state it had already seen and
  // never try one. Where nothing moves on its own, waiting leaves the state as it was.
  auto after = [this](const fs::path& level, int frames) {
    game::Solution s = game::parseSolution("wait " + std::to_string(frames) + "\n", "waits");
    return game::runSolutionSteps(level, s, scratch());
  };
  const game::LevelRunReport early = after(kData / "lift_ride.lvl", 30), late = after(kData / "lift_ride.lvl", 60);
  EXPECT_TRUE(early.movesOnItsOwn);
  EXPECT_EQ(early.endX, late.endX);
  EXPECT_NE(early.elementState, late.elementState);
  const game::LevelRunReport still = after(kData / "search_turn.lvl", 30), stillLate = after(kData / "search_turn.lvl", 60);
  EXPECT_FALSE(still.movesOnItsOwn);
  EXPECT_EQ(still.elementState, stillLate.elementState);
}

TEST_F(LevelRunTest, TheSearchWithoutTurnsFindsNoWayUpTheWall) {
  // The portal is reached only by a turn; walks and jumps alone reach few resting states, so
  // the search plays all of them and says there is no way.
  game::SearchOptions options;
  options.turns = false;
  options.allStars = false;
  const game::SearchResult still = game::searchSolution(kData / "search_turn.lvl", options, scratch());
  EXPECT_FALSE(still.found);
  EXPECT_FALSE(still.exitFound);
  EXPECT_TRUE(still.exhausted) << still.runs << " runs";

  // A portal reached short of stars is an exit when the stars do not count; it is the first
  // portal the search reaches, and with every star asked for the search goes on past it.
  const game::SearchResult aside = game::searchSolution(kData / "search_star_aside.lvl", options, scratch());
  ASSERT_TRUE(aside.found) << aside.runs << " runs";
  EXPECT_EQ(game::parseSolution(aside.text, "found").steps.size(), 3u) << aside.text;  // walk, settle, wait
  options.allStars = true;
  const game::SearchResult stillAll = game::searchSolution(kData / "search_star_aside.lvl", options, scratch());
  EXPECT_FALSE(stillAll.found);
  EXPECT_TRUE(stillAll.exitFound);
  options.allStars = false;

  // With turns, the first portal reached counts as the exit whatever the stars.
  options.turns = true;
  const game::SearchResult turning = game::searchSolution(kData / "search_turn.lvl", options, scratch());
  ASSERT_TRUE(turning.found);
  EXPECT_TRUE(turning.exitFound);
  EXPECT_EQ(turning.exitText, turning.text);
}

}  // namespace
}  // namespace levels_test
