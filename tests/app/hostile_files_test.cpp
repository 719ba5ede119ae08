// What the program does with files that are no ordinary files, with a second game on the same data
// folder, and with outputs that cannot be written: each ends in one clear line, never a hang, a
// crash or lost progress.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/data_dir.h"
#include "program_run.h"

namespace fs = std::filesystem;

namespace {

class HostileFilesTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qt-hostile-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override {
    engine::DataDir::set({});
    fs::remove_all(dir);
  }
  std::vector<std::string> headless(std::vector<std::string> more) const {
    std::vector<std::string> a = {"--headless", "--content", QT_CONTENT_DIR, "--data-dir", (dir / "data").string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
  fs::path dir;
};

}  // namespace

TEST_F(HostileFilesTest, AnInputScriptThatIsNoRegularFileIsRefusedWithoutBlocking) {
  const fs::path fifo = dir / "script.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string file, cause;
  };
  const Case cases[] = {
      {"/dev/zero", "it is a character device, not a regular file"},
      {fifo.string(), "it is a FIFO, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ProgramRun r = runProgram({}, headless({"--frames", "2", "--input", c.file}));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.file + ": cannot read the input script: " + c.cause), std::string::npos) << r.err;
  }
}

// The second game on a folder stops before it reads or writes anything there, and leaves the
// first one's temporary file (a save it may be writing) alone; once the folder is free, a game
// starts and tidies it.
TEST_F(HostileFilesTest, ASecondGameOnTheSameDataFolderSaysSoAndStops) {
  const fs::path data = dir / "data", temporary = data / ".GameData.sav.tmp-Ab12Cd";
  std::ofstream(temporary) << "a save being written";
  engine::DataDir::set(data);
  ASSERT_EQ(engine::DataDir::lock(), engine::DataDir::Lock::Held);

  const ProgramRun second = runProgram({}, headless({"--frames", "2"}));
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("the data folder " + data.string() + " is in use by another game (process " +
                            std::to_string(::getpid()) + ")"),
            std::string::npos)
      << second.err;
  EXPECT_TRUE(fs::exists(temporary));
  EXPECT_FALSE(fs::exists(data / "GameData.sav"));

  engine::DataDir::unlock();
  const ProgramRun alone = runProgram({}, headless({"--frames", "2"}));
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_TRUE(fs::exists(data / "GameData.sav"));
}

// Each output is written whole or not at all, and a write that fails (a full disk, a folder that
// is not there) is one line naming the file and the cause, and a failing exit.
TEST_F(HostileFilesTest, AnOutputThatCannotBeWrittenSaysWhyAndFails) {
  struct Case {
    const char* option;
    const char* what;
  };
  const Case cases[] = {
      {"--report", "report"}, {"--dump", "state dump"}, {"--record", "recording"}, {"--screenshot", "screenshot"}};
  const std::string missing = (dir / "no-such-folder" / "out").string();
  for (const Case& c : cases) {
    for (const auto& [target, cause] : {std::pair<std::string, std::string>{"/dev/full", "No space left on device"},
                                        {missing, "No such file or directory"}}) {
      SCOPED_TRACE(std::string(c.option) + " " + target);
      const ProgramRun r = runProgram({}, headless({"--frames", "2", "--size", "320x180", c.option, target}));
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find("the " + std::string(c.what) + " is not written: cannot write " + target + ": " + cause),
                std::string::npos)
          << r.err;
    }
  }
  // Written where it can be, each is whole and no temporary file stays beside it.
  const fs::path out = dir / "out";
  fs::create_directories(out);
  for (const Case& c : cases) {
    const ProgramRun r = runProgram({}, headless({"--frames", "2", "--size", "320x180", c.option, (out / c.what).string()}));
    EXPECT_EQ(r.status, 0) << c.option << ": " << r.err;
    EXPECT_GT(fs::file_size(out / c.what), 0u) << c.option;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);
}
