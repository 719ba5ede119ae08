// Proving an edited level: the search runs in the background and gives a verdict, the found
// solution plays with the harness, a "proven" mark holds only while level and solution match,
// and a level exported with its solution imports again byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "editor/level_model.h"
#include "editor/level_store.h"
#include "engine/audio/audio_backend.h"
#include "elements/star_event.h"
#include "engine/content/state_dump.h"
#include "engine/platform/data_dir.h"
#include "flow/black_panel.h"
#include "flow/save_data.h"
#include "flow/program_state.h"
#include "harness/level_proof.h"
#include "harness/solution_run.h"
#include "levels/level_file.h"
#include "levels/level_run.h"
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
      {"one star of two in reach",
       {{{0, 1, 1}, '*'}, {{0, 0, 1}, '#'}, {{0, 2, 1}, '#'}, {{0, 1, 0}, '#'}, {{0, 1, 2}, '#'}, {{0, 4, 7}, '*'}},
       ProofVerdict::SomeStars, "finishable with 1 star"},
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

// The game playing a level while a proof runs beside it, on a thread of its own or in slices
// between the game's frames: each gives what it gives alone.
class ProofBesideTheGameTest : public qt_test::FreshSessionTest {
protected:
  struct Played {
    std::vector<engine::Json> dumps;  // the world and the class-level fields every 10 frames
    size_t voices = 0;                // sounds the game played
    int frames = 0;
  };

  // Level 3 played by its solution's recorded input: `frames` frames, and on while `proof` runs.
  Played playGame(int frames, game::LevelProver* proof) {
    const fs::path level = game::levelFilePath(3);
    const game::LevelRunReport solved = game::runSolution(level, game::solutionFilePath(level), dir / "record");
    EXPECT_TRUE(solved.passed()) << solved.problem;
    const fs::path input = dir / "level-3.input";
    std::ofstream(input) << solved.recorded;
    engine::RecordingAudioBackend& audio = engine::RecordingAudioBackend::installNew();
    app::RunOptions o;
    o.level = 3;
    o.input = input.string();
    startSession(o);
    Played p;
    for (; p.frames < frames || (proof && !proof->done()); ++p.frames) {
      if (p.frames % 10 == 0) p.dumps.push_back({engine::dumpWorld(), game::dumpProgramState()});
      if (!session->step()) break;
      if (proof && !proof->done()) game::LevelProver::advanceAll(0.0);
    }
    p.voices = audio.voices().size();
    session.reset();
    return p;
  }

  // A portal that no run reaches, searched as far as a few runs go.
  static std::string walledPortal() {
    LevelModel m;
    EXPECT_TRUE(m.paint({0, 6, 6}, '#'));
    EXPECT_TRUE(m.paint({0, 5, 7}, '#'));
    EXPECT_TRUE(m.paint({0, 7, 7}, '#'));
    return m.text();
  }
  static game::SearchOptions fewRuns() {
    game::SearchOptions o = game::proofBounds();
    o.budgetSeconds = 1e9;
    o.maxRuns = 12;
    o.threads = 3;
    return o;
  }
};

TEST_F(ProofBesideTheGameTest, TheGameAndAProofBesideItEachPlayAsAlone) {
  const std::string level = walledPortal();
  const game::Proof alone = game::LevelProver(level, dir / "proof-alone", fewRuns()).wait();
  ASSERT_EQ(alone.verdict, ProofVerdict::NotFinishable) << alone.text();
  ASSERT_EQ(alone.runs, 12);

  for (const game::LevelProver::Pace pace : {game::LevelProver::Pace::Thread, game::LevelProver::Pace::Frames}) {
    SCOPED_TRACE(pace == game::LevelProver::Pace::Thread ? "on a thread" : "between frames");
    game::LevelProver proof(level, dir / "proof", fewRuns(), pace);
    const Played beside = playGame(60, &proof);
    const game::Proof besideProof = proof.wait();
    EXPECT_EQ(besideProof.verdict, alone.verdict);
    EXPECT_EQ(besideProof.runs, alone.runs);
    EXPECT_EQ(besideProof.steps, alone.steps);

    const Played gameAlone = playGame(beside.frames, nullptr);
    ASSERT_EQ(gameAlone.frames, beside.frames);
    EXPECT_EQ(gameAlone.voices, beside.voices) << "the proof's runs are not heard";
    ASSERT_EQ(gameAlone.dumps.size(), beside.dumps.size());
    for (size_t i = 0; i < beside.dumps.size(); ++i)
      ASSERT_TRUE(gameAlone.dumps[i] == beside.dumps[i])
          << "frame " << i * 10 << ": " << engine::Json::diff(gameAlone.dumps[i], beside.dumps[i]).dump().substr(0, 600);
  }
}

// The runs of a proof have saves of their own in scratch folders: the game's lock on its data
// folder holds throughout, so a second game still cannot start on it.
TEST_F(ProofBesideTheGameTest, AProofLeavesTheGamesDataFolderLocked) {
  engine::DataDir::set(dir / "data");
  ASSERT_EQ(engine::DataDir::lock(), engine::DataDir::Lock::Held);
  const game::Proof proof = game::LevelProver(walledPortal(), dir / "proof", fewRuns()).wait();
  EXPECT_EQ(proof.runs, 12);
  const game::LevelRunReport run = game::runSolution(game::levelFilePath(1), game::solutionFilePath(game::levelFilePath(1)), dir / "run");
  EXPECT_TRUE(run.passed()) << run.problem;
  const int other = ::open((dir / "data" / ".lock").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the folder's lock was given up";
  ::close(other);
  engine::DataDir::unlock();
}

// A found solution watched in the game: the level file started as the editor's Play does, the
// solution's recorded input played on it from its first frame, the player's input after.
TEST_F(ProofBesideTheGameTest, AFoundSolutionPlaysBackInTheGameToThePortalWithItsStars) {
  LevelModel m;
  ASSERT_TRUE(m.paint({0, 3, 7}, '*'));
  ASSERT_TRUE(m.paint({0, 0, 7}, '#'));
  const std::string text = m.text();
  game::SearchOptions bounds = fewRuns();
  bounds.maxRuns = 2000;
  bounds.maxMoves = 3;
  const game::Proof proof = game::LevelProver(text, dir / "proof", bounds).wait();
  ASSERT_EQ(proof.verdict, ProofVerdict::AllStars) << proof.text();

  // Made on the game's thread, the playback's run leaves the game's class-level fields as they were.
  game::BlackPanel::levelToLoad = 7;
  const engine::Json fieldsBefore = game::dumpProgramState();
  std::string problem;
  const std::optional<std::string> script = game::solutionInput(text, proof.steps, dir / "watch", &problem);
  ASSERT_TRUE(script) << problem;
  EXPECT_EQ(game::dumpProgramState(), fieldsBefore);
  game::resetProgramState();
  EXPECT_FALSE(game::solutionInput(text, "jump nowhere\n", dir / "watch", &problem)) << "steps that do not parse";
  EXPECT_FALSE(problem.empty());

  const fs::path level = dir / "mine.lvl";
  std::ofstream(level) << text;
  app::RunOptions o;
  o.levelFile = level.string();
  startSession(o);
  // The level is built at the first frame; the playback starts from the next.
  for (int f = 0; f < 10 && !session->world().findWithTag("Player"); ++f) session->step();
  ASSERT_TRUE(session->world().findWithTag("Player"));
  game::watchInput(session->world(), engine::InputScript::parse(*script, "watch"));
  EXPECT_TRUE(game::watching(session->world()));
  for (int f = 0; f < 20000 && game::watching(session->world()); ++f) session->step();
  EXPECT_FALSE(game::watching(session->world())) << "the script ends and the player's input is back";
  const game::SaveData* save = session->world().findObjectOfType<game::SaveData>();
  ASSERT_NE(save, nullptr);
  const int record = game::loadLevelFile(level).level.record();
  EXPECT_GT(save->levels[static_cast<size_t>(record)].star, 0) << "the portal was reached";
  EXPECT_EQ(game::StarEvent::starCollected - 1, 1) << "with the level's star";
}

}  // namespace
}  // namespace editor_test
