// Proving an edited level: the search runs in the background and gives a verdict, the found
// solution plays with the harness, a "proven" mark holds only while level and solution match,
// and a level exported with its solution imports again byte for byte.
#include <gtest/gtest.h>

#include <thread>

#include "../support/fresh_game.h"
#include "editor/level_model.h"
#include "editor/level_store.h"
#include "harness/level_proof.h"
#include "harness/solution_run.h"
#include "levels/register_levels.h"

namespace editor_test {
namespace {

namespace fs = std::filesystem;
using game::CellRef;
using game::LevelModel;
using game::ProofVerdict;

class LevelProofTest : public qt_test::FreshGameTest {
protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    game::registerLevelsTypes();
  }
  // Bounds in runs only, so that a busy machine searches exactly as far as an idle one.
  static game::SearchOptions bounds(int maxMoves) {
    game::SearchOptions o = game::proofBounds();
    o.budgetSeconds = 1e9;
    o.maxMoves = maxMoves;
    return o;
  }
};

TEST_F(LevelProofTest, ALevelBuiltThroughTheCommandsIsProvenPlayedExportedAndImported) {
  // The new level with a star on the way to the portal and a wall behind the start.
  LevelModel m;
  ASSERT_TRUE(m.paint({0, 3, 7}, '*'));
  ASSERT_TRUE(m.paint({0, 0, 7}, '#'));
  ASSERT_TRUE(m.problems().empty()) << m.problems().front().message;
  const std::string text = m.text();

  game::LevelProver prover(text, dir / "proof", bounds(3));
  const game::Proof proof = prover.wait();
  ASSERT_EQ(proof.verdict, ProofVerdict::AllStars) << proof.text() << " after " << proof.runs << " runs";
  EXPECT_EQ(proof.text(), "finishable with all stars");
  EXPECT_EQ(proof.stars, 1);
  EXPECT_DOUBLE_EQ(prover.progress(), 1.0);

  // Kept beside the level with its mark; the harness plays it to the portal with the star.
  game::LevelStore store(dir / "data" / "levels");
  const auto name = store.create();
  ASSERT_TRUE(name);
  ASSERT_TRUE(store.write(*name, text));
  ASSERT_TRUE(store.writeSolution(*name, game::provenSolution(text, proof.steps)));
  EXPECT_TRUE(game::isProven(*store.read(*name), store.solution(*name)));
  const game::LevelRunReport run =
      game::runSolution(store.folder() / (*name + ".lvl"), store.folder() / (*name + ".solution"), dir / "run");
  EXPECT_TRUE(run.passed()) << run.problem;

  // Exported and imported again: the same bytes, still proven.
  const fs::path exported = dir / "shared" / "my level.lvl";
  fs::create_directories(exported.parent_path());
  ASSERT_TRUE(store.exportTo(*name, exported));
  std::vector<std::string> problems;
  const auto imported = store.importFrom(exported, problems);
  ASSERT_TRUE(imported) << (problems.empty() ? "" : problems.front());
  EXPECT_EQ(*imported, "my level");
  EXPECT_EQ(store.read(*imported), store.read(*name));
  EXPECT_EQ(store.solution(*imported), store.solution(*name));
  EXPECT_TRUE(game::isProven(*store.read(*imported), store.solution(*imported)));

  // Any edit takes the mark away, and its undo gives it back.
  ASSERT_TRUE(m.erase({0, 3, 7}));
  EXPECT_FALSE(game::isProven(m.text(), store.solution(*name)));
  ASSERT_TRUE(m.undo());
  EXPECT_TRUE(game::isProven(m.text(), store.solution(*name)));
  EXPECT_FALSE(game::isProven(text + "\n", store.solution(*name)));
}

TEST_F(LevelProofTest, TheVerdictSaysHowFarTheLevelCanBeFinished) {
  struct Case {
    const char* name;
    std::vector<std::pair<CellRef, char>> cells;  // painted on the new level
    ProofVerdict verdict;
    const char* text;
  };
  const Case cases[] = {
      // A star walled in under the ceiling: the portal is reached, the star never.
      {"a star out of reach", {{{0, 1, 1}, '*'}, {{0, 0, 1}, '#'}, {{0, 2, 1}, '#'}, {{0, 1, 0}, '#'}, {{0, 1, 2}, '#'}},
       ProofVerdict::SomeStars, "finishable with 0 stars"},
      // The portal in a box of bricks.
      {"a walled-in portal", {{{0, 5, 7}, '#'}, {{0, 7, 7}, '#'}, {{0, 6, 6}, '#'}}, ProofVerdict::NotFinishable,
       "not finishable within the search's bounds"},
      {"a level that cannot be built", {{{0, 6, 7}, '.'}}, ProofVerdict::NotBuilt, "the level cannot be built"},
  };
  for (const Case& c : cases) {
    LevelModel m;
    for (const auto& [at, ch] : c.cells) ASSERT_TRUE(m.paint(at, ch)) << c.name;
    game::LevelProver prover(m.text(), dir / "proof", bounds(1));
    const game::Proof proof = prover.wait();
    EXPECT_EQ(proof.verdict, c.verdict) << c.name << ": " << proof.text();
    EXPECT_EQ(proof.text(), c.text) << c.name;
  }
}

TEST_F(LevelProofTest, ACancelledProofStopsAndSaysSo) {
  // A portal nothing reaches, with bounds that would take minutes.
  LevelModel m;
  ASSERT_TRUE(m.paint({0, 6, 6}, '#'));
  ASSERT_TRUE(m.paint({0, 5, 7}, '#'));
  ASSERT_TRUE(m.paint({0, 7, 7}, '#'));
  game::LevelProver prover(m.text(), dir / "proof", bounds(24));
  while (prover.runs() < 2 && !prover.done()) std::this_thread::yield();
  EXPECT_GT(prover.progress(), 0.0);
  prover.cancel();
  const game::Proof proof = prover.wait();
  EXPECT_EQ(proof.verdict, ProofVerdict::Cancelled);
  EXPECT_LT(proof.runs, game::proofBounds().maxRuns);
}

}  // namespace
}  // namespace editor_test
