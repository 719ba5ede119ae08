// What the program does with files that are no ordinary files, with a second game on the same data
// folder, and with outputs that cannot be written: each ends in one clear line, never a hang, a
// crash or lost progress.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/fresh_game.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/platform/data_dir.h"
#include "program_run.h"
#include "software_canvas.h"

namespace fs = std::filesystem;

namespace {

class HostileFilesTest : public qt_test::FreshEngineTest {
protected:
  void SetUp() override {
    FreshEngineTest::SetUp();
    fs::create_directories(dir / "data");
  }
  std::vector<std::string> headless(std::vector<std::string> more) const {
    std::vector<std::string> a = {"--headless", "--content", QT_CONTENT_DIR, "--data-dir", (dir / "data").string()};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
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

// A picture is checked before anything is decoded: its size from its header (a 74-byte PNG that
// claims 60000 x 60000 once took 25 s and 14 GB before it was refused), an SVG for being whole.
TEST_F(HostileFilesTest, APictureTooLargeOrDamagedIsRefusedBeforeItIsDecoded) {
  const fs::path art = dir / "content" / "art";
  fs::create_directories(art);
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x06\0\0\0", 29);
  png += std::string(74 - png.size(), '\0');
  std::ofstream(art / "huge.png", std::ios::binary) << png;
  std::ofstream(art / "wide.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="60000" height="10"><rect width="9" height="9"/></svg>)";
  std::ofstream(art / "nosize.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg"><rect width="60000cm" height="9"/></svg>)";
  std::ofstream(art / "gif.png") << "GIF89a\x01\0\x01\0";
  // Cut off inside its root tag: the rasteriser's parser once leaked on such a file.
  std::ofstream(art / "cut.svg") << "<svg viewBox=\"0 0 6 6\"";
  qt_test::useContent(dir / "content");
  struct Case {
    const char* name;
    const char* said;
  };
  const Case cases[] = {
      {"huge", "huge.png: not a PNG picture (it claims 60000 x 60000 pixels, more than the 4096 x 4096 the game draws)"},
      {"wide", "wide.svg: it claims 60000 x 10 pixels, more than the 4096 x 4096 the game draws"},
      {"nosize", "nosize.svg: not an SVG picture with a size"},
      {"gif", "gif.png: not a PNG picture (it does not start with a PNG header)"},
      {"cut", "cut.svg: not an SVG picture (line 1: "},
  };
  {
    app_test::SoftwareCanvas canvas(64, 64);
    for (const Case& c : cases) {
      engine::LogCapture log;
      EXPECT_EQ(canvas.renderer->find(c.name), -1) << c.name;
      EXPECT_TRUE(log.contains(c.said)) << log.text();
    }
  }
}

// Numbers on the command line that do not fit get a message that says what fits.
TEST_F(HostileFilesTest, CommandLineNumbersOutOfRangeAreRefusedWithWhatFits) {
  struct Case {
    std::vector<std::string> args;
    const char* said;
  };
  const Case cases[] = {
      {{"--frames", "99999999999999999999"},
       "expected a count of frames: a whole number from 0 to 9223372036854775807, not 99999999999999999999"},
      {{"--frames", "-1"}, "expected a count of frames: a whole number from 0 to 9223372036854775807, not -1"},
      {{"--seed", "-1"}, "expected a seed: a whole number from 0 to 18446744073709551615, not -1"},
      {{"--verify", ",,,"}, "--verify ,,,: the list names no level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ProgramRun r = runProgram({}, headless(c.args));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 400u) << "one clear line";
  }
}
