// The save file under fire and in a folder that cannot be written: a writer killed at any moment
// leaves the last whole file or a newer one, never a partial or damaged one; a data folder that
// cannot be written costs the file, not the game or its progress.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../support/fresh_game.h"
#include "save_run.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "flow/io_helper.h"
#include "flow/register_flow.h"
#include "flow/save_data.h"
#include "flow/save_key.h"

extern char** environ;

using namespace engine;
namespace SaveKey = game::SaveKey;
using game::IOHelper;
using game::Level;
using game::SaveData;

namespace {
namespace fs = std::filesystem;

fs::path configFile() { return fs::path(QT_CONTENT_DIR) / "config.json"; }

class SaveFireTest : public flow_test::SaveRunTest {};

int deathSum(const std::vector<Level>& levels) {
  int sum = 0;
  for (const Level& l : levels) sum += l.death;
  return sum;
}

}  // namespace

TEST_F(SaveFireTest, AWriterKilledAtAnyMomentLeavesTheLastWholeFileOrANewerOne) {
  const fs::path data = dir / "data";
  const fs::path file = data / "GameData.sav";
  const std::string config = configFile().string();
  std::mt19937 rng(20261223);

  // One hammer run: started on `folder`, killed `delay` after it is ready to save.
  auto hammer = [&](const fs::path& folder, const std::string& seed, std::chrono::microseconds delay) {
    std::vector<char*> argv = {const_cast<char*>(QT_SAVE_HAMMER), const_cast<char*>(folder.c_str()),
                               const_cast<char*>(config.c_str()), const_cast<char*>(seed.c_str()), nullptr};
    // Its standard output is a pipe: the kill is timed from the moment it is ready to save.
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, QT_SAVE_HAMMER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    ASSERT_EQ(spawned, 0);
    char byte = 0;
    const ssize_t got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ASSERT_EQ(got, 1) << "the hammer ended before it was ready";
    std::this_thread::sleep_for(delay);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the hammer stopped by itself (exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
  };

  // The kills are spread over a few saves' time, measured on this disk now: a busy or slow disk
  // makes each save (its fsyncs) take longer, and kills timed for a fast one would all land
  // before the first save.
  const fs::path probe = dir / "probe";
  constexpr auto kProbeTime = std::chrono::milliseconds(400);
  hammer(probe, "probe", kProbeTime);
  const std::optional<std::vector<Level>> probed = IOHelper::GetData((probe / "GameData.sav").string());
  const int probeSaves = probed ? std::max(1, deathSum(*probed)) : 1;
  const long saveUs = std::chrono::duration_cast<std::chrono::microseconds>(kProbeTime).count() / probeSaves;
  std::uniform_int_distribution<long> delayUs(0, std::max(5000L, 4 * saveUs));

  constexpr int kKills = 500;
  std::vector<Level> last;  // empty until the file first appears
  int advanced = 0;
  for (int i = 0; i < kKills; ++i) {
    SCOPED_TRACE("kill " + std::to_string(i));
    hammer(data, std::to_string(i), std::chrono::microseconds(delayUs(rng)));
    if (HasFatalFailure()) return;

    if (!fs::exists(file)) {
      ASSERT_TRUE(last.empty()) << "the save file vanished";
      continue;
    }
    std::string why;
    const std::optional<std::vector<Level>> now = IOHelper::GetData(file.string(), &why);
    ASSERT_TRUE(now.has_value()) << "the save file does not decode: " << why;
    ASSERT_EQ(now->size(), 90u);
    if (!last.empty()) {
      ASSERT_GE(deathSum(*now), deathSum(last)) << "the progress went backwards";
      for (size_t r = 0; r < 90; ++r) {
        ASSERT_GE((*now)[r].death, last[r].death) << "record " << r;
        ASSERT_GE((*now)[r].star, last[r].star) << "record " << r;
      }
    }
    if (last.empty() || deathSum(*now) > deathSum(last)) ++advanced;
    last = *now;
  }
  // The kills land while the hammer saves (a slow disk makes fewer saves between kills).
  EXPECT_GT(advanced, kKills / 4);
  int leftovers = 0;  // temporary files of writes cut short
  for (const auto& e : fs::directory_iterator(data)) {
    const std::string name = e.path().filename().string();
    EXPECT_FALSE(name.starts_with("GameData.sav.damaged-")) << "the hammer found a damaged file: " << e.path();
    leftovers += name.starts_with(".GameData.sav.tmp-");
  }
  std::cout << "[ figures  ] one save " << saveUs << " us; " << kKills << " kills, " << advanced << " of them after new progress, " << deathSum(last)
            << " deaths saved, " << leftovers << " temporary files left\n";
}

TEST_F(SaveFireTest, AnUnwritableDataFolderCostsTheFileButNotTheGameOrItsProgress) {
  // A folder below a regular file can be neither created nor written, whoever runs the test.
  const fs::path blocker = dir / "blocker";
  std::ofstream(blocker) << "not a folder";
  const fs::path data = blocker / "data";
  DataDir::set(data);

  LogCapture startLog;
  SaveData& save = run();
  EXPECT_EQ(save.levels.size(), 90u) << "the game starts with fresh progress";
  EXPECT_TRUE(startLog.contains(data.string())) << startLog.text();

  save.levels[7] = Level{3, 5, true};
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    LogCapture log;
    EXPECT_FALSE(save.SaveGame());
    EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
    EXPECT_TRUE(log.contains("save file " + save.filename + " not written")) << log.text();
    EXPECT_TRUE(log.contains("progress stays in memory")) << log.text();
    EXPECT_FALSE(log.contains(SaveKey::get())) << "the key is never logged";
    EXPECT_EQ(save.levels[7], (Level{3, 5, true}));
  }
  EXPECT_FALSE(fs::exists(data));

  // Once the folder can be written, the next save writes the progress held in memory.
  fs::remove(blocker);
  fs::create_directories(data);
  save.levels[7].death = 6;
  EXPECT_TRUE(save.SaveGame());
  EXPECT_EQ(run().levels[7], (Level{3, 6, true}));
}
