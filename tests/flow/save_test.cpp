// The save data and the save file: the exact file of a first run (checked with the openssl
// command as an independent reader), the progress queries, round trips, damaged files kept
// aside, failed writes and the one SaveData of the run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "../support/fresh_game.h"
#include "save_run.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/files.h"
#include "engine/platform/settings.h"
#include "flow/io_helper.h"
#include "flow/register_flow.h"
#include "flow/save_data.h"
#include "flow/save_key.h"

using namespace engine;
namespace SaveKey = game::SaveKey;
using game::IOHelper;
using game::Level;
using game::SaveData;

namespace {
namespace fs = std::filesystem;

// Has the 32 characters a key must have, so it is accepted as a key and differs from the
// configured one in value alone.
constexpr const char* kOtherKey = "0123456789abcdefghijklmnopqrstuv";

// The key that content/config.json configures, read here independently of the game's code.
std::string configuredKey() {
  std::ifstream in(fs::path(QT_CONTENT_DIR) / "config.json");
  // A missing "saveKey" makes at() throw, which fails the test here instead of passing an empty
  // key on.
  return nlohmann::json::parse(in).at("saveKey").get<std::string>();
}

// Writes two digits for each byte, the high half first: 'A' (0x41) gives "41". A 32-character key
// becomes the 64 digits that openssl's -K takes for AES-256. The loop variable is unsigned because
// a negative char would give a negative index into digits.
std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string r;
  for (unsigned char c : bytes) {
    r += digits[c >> 4];
    r += digits[c & 15];
  }
  return r;
}

// Decrypts a save file with the openssl command line tool: nothing of ours takes part.
std::optional<std::string> opensslDecrypt(const fs::path& file, const std::string& key) {
  // With -K the key bytes are used directly, with no password derivation or salt header, and -A
  // reads the Base64 as one single line.
  const std::string command = "openssl enc -d -aes-256-ecb -K " + hex(key) + " -base64 -A -in '" + file.string() + "' 2>/dev/null";
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // The exit status decides, not the output: openssl can print some bytes before it finds bad
  // padding at the end, and such partial text must not count as a decrypted file.
  return ::pclose(p) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

// Spells the JSON by hand, so the order star, death, select and the absence of spaces are part of
// what the tests demand. It must describe the same records as freshList().
std::string firstRunJson() {
  std::string json = "{\"target\":[";
  for (int i = 0; i < 90; ++i) {
    if (i > 0) json += ",";
    json += i == 0 ? R"({"star":0,"death":0,"select":true})" : R"({"star":0,"death":0,"select":false})";
  }
  return json + "]}";
}

// The in-memory form of a first run: 90 default records with the first one selected.
std::vector<Level> freshList() {
  std::vector<Level> levels(90);
  levels[0].select = true;
  return levels;
}

// Points the data folder at a subfolder of the fixture's own directory and gives access to the
// files in it. The usual course of a test is to call run(), change the records or the file's
// bytes, then call run() again and look at what was loaded, logged and kept aside. Each run()
// replaces the world, so a SaveData reference from an earlier run must not be used afterwards.
class SaveTest : public flow_test::SaveRunTest {
protected:
  void SetUp() override {
    SaveRunTest::SetUp();
    // Must follow the base SetUp, which prepares dir. The folder itself is not created here, so a
    // test that writes a save before its first run() has to create it.
    DataDir::set(dir / "data");
  }
  fs::path saveFile() const { return dir / "data" / "GameData.sav"; }
  // Finds the files by their name's prefix, in no particular order. The directory iterator throws
  // if the data folder does not exist yet, so call this after a run has created it.
  std::vector<fs::path> keptAside() const {
    std::vector<fs::path> r;
    for (const auto& e : fs::directory_iterator(dir / "data"))
      if (e.path().filename().string().starts_with("GameData.sav.damaged-")) r.push_back(e.path());
    return r;
  }
  static void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
  // A file that cannot be read gives a marker text instead of an error, so a comparison with real
  // content fails and shows the marker.
  static std::string read(const fs::path& p) { return Files::readBytes(p).value_or("<unreadable>"); }
};

}  // namespace

TEST_F(SaveTest, FirstRunWritesTheFreshListByteForByteAndTheOpensslToolReadsIt) {
  SaveData& save = run();
  EXPECT_EQ(save.filename, (dir / "data").string() + "/GameData.sav");
  EXPECT_EQ(save.object().name, "SaveData");
  ASSERT_TRUE(fs::is_regular_file(saveFile()));

  const std::string text = read(saveFile());
  // The size follows from the JSON: 3251 bytes are padded to the next multiple of 16, 3264, and
  // Base64 turns every 3 bytes into 4 characters, 3264 / 3 * 4 = 4352.
  EXPECT_EQ(text.size(), 4352u);
  EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos)
      << "one line of Base64, no line end";
  EXPECT_EQ(Base64::decode(text).value_or("").size(), 3264u);

  const std::string json = firstRunJson();
  // This is 11 characters of opening, one record of 34, 89 records of 35, 89 commas and 2 closing
  // characters. It guards the expected text itself before the file is compared with it.
  ASSERT_EQ(json.size(), 3251u);
  EXPECT_EQ(opensslDecrypt(saveFile(), configuredKey()), json);
  EXPECT_EQ(opensslDecrypt(saveFile(), kOtherKey), std::nullopt);

  EXPECT_EQ(save.levels.size(), 90u);
  EXPECT_EQ(save.GetSelectWorld(), 0);
  EXPECT_EQ(save.GetCompleteLevel(), 0);
  for (int w = 0; w < 6; ++w) {
    EXPECT_EQ(save.GetWorldStars(w), 0);
    EXPECT_EQ(save.GetWorldDeaths(w), 0);
  }
}

TEST_F(SaveTest, QueriesCountStarsDeathsAndTheSelectedAndFurthestLevels) {
  struct Record {
    int index, star, death;
    bool select;
  };
  struct Case {
    const char* what;
    std::vector<Record> records;  // set on 90 new records, none of them selected
    int selectWorld, selectLevel, place, completeLevel, allStars, allDeaths;
    std::vector<int> worldStars;  // worlds 0 to 5
  };
  // A world holds 15 records, so record 47 is world 3, place 2 (3 * 15 + 2). A star value of 1
  // means completed without a star and each value above it adds one, so 4 counts as 3 stars. The
  // completed level is the highest completed index plus one: record 47 gives 48.
  const Case cases[] = {
      {"nothing selected, nothing completed", {}, 0, 0, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}},
      {"completed with no star counts as completed and adds no star",
       {{0, 1, 2, true}, {1, 4, 3, false}}, 0, 0, 0, 2, 3, 5, {3, 0, 0, 0, 0, 0}},
      {"only the last record completed", {{89, 2, 0, true}}, 5, 89, 14, 90, 1, 0, {0, 0, 0, 0, 0, 1}},
      {"two selected records: the lower wins", {{47, 0, 7, true}, {20, 0, 1, true}}, 1, 20, 5, 0, 0, 8, {0, 0, 0, 0, 0, 0}},
      {"record 47 selected: world 3, place 2", {{47, 3, 0, true}, {44, 1, 0, false}}, 3, 47, 2, 48, 2, 0, {0, 0, 0, 2, 0, 0}},
  };
  SaveData& save = run();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    save.levels.assign(90, Level{});
    // Cleared so that the value found for the previous case cannot pass for this one's.
    save.selectLevel = 0;
    for (const Record& r : c.records) save.levels[r.index] = Level{r.star, r.death, r.select};
    // This call has to come first: it looks up the selected record and stores its index in
    // selectLevel, which the next check reads.
    EXPECT_EQ(save.GetSelectWorld(), c.selectWorld);
    EXPECT_EQ(save.selectLevel, c.selectLevel);
    EXPECT_EQ(save.GetSelectLevelIndex(), c.place);
    EXPECT_EQ(save.GetCompleteLevel(), c.completeLevel);
    EXPECT_EQ(save.GetAllStars(), c.allStars);
    EXPECT_EQ(save.GetAllDeaths(), c.allDeaths);
    for (int w = 0; w < 6; ++w) EXPECT_EQ(save.GetWorldStars(w), c.worldStars[w]) << "world " << w;
  }
  // World numbers outside 0 to 5 give zero on both sides of the range.
  EXPECT_EQ(save.GetWorldStars(6), 0);
  EXPECT_EQ(save.GetWorldDeaths(-1), 0);
}

TEST_F(SaveTest, ImpossibleNumbersInTheFileAreKeptInRangeWithTheProgressAndTotalsDoNotWrap) {
  // The first run makes the data folder and a valid file, which SetData then replaces with the
  // impossible numbers.
  run();
  std::vector<Level> levels(90);
  // Each 10 is cut to 4 on loading, the highest star value, which counts as 3 stars: 15 * 3 = 45
  // for the world.
  for (int i = 0; i < 15; ++i) levels[i].star = 10;  // world 1: "135 / 45" before
  levels[15] = Level{-2, 2147483647, false};
  levels[16] = Level{2, 2147483647, true};  // two maximal counts: a 32-bit sum wrapped to -2
  levels[17].death = -100;
  ASSERT_TRUE(game::IOHelper::SetData(saveFile().string(), levels));
  LogCapture log;
  SaveData& save = run();
  EXPECT_TRUE(keptAside().empty()) << "clamping keeps the progress; the file is not taken as damaged";
  EXPECT_EQ(save.GetWorldStars(0), 45);
  EXPECT_EQ(save.levels[0].star, 4);
  EXPECT_EQ(save.levels[15].star, 0);
  EXPECT_EQ(save.levels[17].death, 0);
  // Records 15 and 16 together hold 4294967294 deaths, more than an int can carry, so the total
  // stops at the maximum. The -100 of record 17 has become 0 and takes nothing away.
  EXPECT_EQ(save.GetWorldDeaths(1), std::numeric_limits<int>::max());
  EXPECT_EQ(save.GetAllDeaths(), std::numeric_limits<int>::max());
  EXPECT_EQ(save.GetCompleteLevel(), 17) << "every completed level stays completed";
  EXPECT_TRUE(log.contains("impossible numbers")) << log.text();
  EXPECT_TRUE(log.contains(saveFile().string())) << log.text();
}

TEST_F(SaveTest, ProgressRoundTripsUnderItsKeyAndAnotherKeyKeepsTheFileAside) {
  SaveData& first = run();
  first.levels[0].select = false;
  // Record 16 is the second one of world 1, which is why the next run must report world 1 as
  // selected.
  first.levels[16] = Level{4, 12, true};
  first.levels[89] = Level{1, 2147483647, false};
  ASSERT_TRUE(first.SaveGame());
  // Copied because the next run() drops the world that first belongs to.
  const std::vector<Level> saved = first.levels;

  SaveData& second = run();
  EXPECT_EQ(second.levels, saved);
  EXPECT_EQ(second.GetSelectWorld(), 1);
  EXPECT_TRUE(keptAside().empty());

  // The members are matched by name: another order and unknown members read the same.
  std::string json = R"({"extra":1,"target":[{"select":true,"death":5,"star":2,"note":"x"})";
  // Adds 89 empty records to reach the required 90. Members that are absent take their default
  // values, so an empty record is valid and not damage.
  for (int i = 1; i < 90; ++i) json += ",{}";
  write(saveFile(), *encryptText(json + "]}", configuredKey()));
  SaveData& reordered = run();
  EXPECT_EQ(reordered.levels[0], (Level{2, 5, true}));
  EXPECT_EQ(reordered.levels[1], Level{});

  // The same progress under a different key: the content is sound, so the key alone makes the file
  // count as damaged.
  const std::string underOtherKey = *encryptText(game::Serialization<Level>(saved).ToJson(), kOtherKey);
  write(saveFile(), underOtherKey);
  LogCapture log;
  SaveData& fresh = run();
  EXPECT_EQ(fresh.levels, freshList());
  ASSERT_EQ(keptAside().size(), 1u);
  EXPECT_EQ(read(keptAside()[0]), underOtherKey) << "the damaged file is kept as it was";
  EXPECT_EQ(opensslDecrypt(saveFile(), configuredKey()), firstRunJson()) << "the fresh list is written";
  EXPECT_NE(log.text().find(keptAside()[0].string()), std::string::npos) << log.text();
}

TEST_F(SaveTest, AProgressFileWrittenByTheOpensslBuildReadsBackAndIsRewrittenByteForByte) {
  // tests/data/saves/GameData.sav was written by the build whose AES was OpenSSL's: 58 deaths and
  // 8 stars spread over the levels, level 1 selected.
  const std::string old = read(fs::path(QT_TEST_DATA_DIR) / "saves" / "GameData.sav");
  // The length equals that of a first run although the counts differ: any JSON of 3248 to 3263
  // bytes is padded to 3264, so up to 12 extra digits do not show.
  ASSERT_EQ(old.size(), 4352u);
  fs::create_directories(dir / "data");
  write(saveFile(), old);

  SaveData& save = run();
  EXPECT_TRUE(keptAside().empty());
  EXPECT_EQ(save.levels[0], (Level{0, 1, true}));
  EXPECT_EQ(save.levels[2], (Level{1, 1, false}));
  EXPECT_EQ(save.levels[24], (Level{1, 2, false}));
  EXPECT_EQ(save.levels[89], Level{});
  // Sums the raw star fields, which is not what GetAllStars returns, since that leaves out the
  // first star value of each completed level.
  int deaths = 0, stars = 0;
  for (const Level& l : save.levels) {
    deaths += l.death;
    stars += l.star;
  }
  EXPECT_EQ(deaths, 58);
  EXPECT_EQ(stars, 8);

  // The same progress gives the same bytes: the cipher and its padding are those of the old build.
  ASSERT_TRUE(save.SaveGame());
  // Equal bytes can be expected because ECB uses no random start value: the same text under the
  // same key gives the same file.
  EXPECT_EQ(read(saveFile()), old);
}

TEST_F(SaveTest, DamagedFilesAreKeptAsideNeverOverwrittenAndTheFreshListIsWritten) {
  const std::string key = configuredKey();
  // One record and 88 more, each of them valid, so the number of records is the one thing wrong.
  std::string records89 = R"({"target":[{"star":0,"death":0,"select":true})";
  for (int i = 1; i < 89; ++i) records89 += R"(,{"star":0,"death":0,"select":false})";
  records89 += "]}";
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // part of the logged line
  };
  run();  // the first run writes the file that "cut short" cuts
  // Each case gets past the checks before the one it names. The cut file keeps 100 characters,
  // which is still whole Base64, but they decode to 75 bytes, not a multiple of 16. The later
  // cases are encrypted under the right key, so that decryption succeeds and the JSON or its
  // values are refused. The death count 4294967296 is 2 to the power 32, too large for an int.
  const Case cases[] = {
      {"empty file", "", "the file is empty"},
      {"not Base64", "not base64 at all!", "not Base64"},
      {"cut short", read(saveFile()).substr(0, 100), "not a whole number of 16-byte blocks"},
      {"another key", *encryptText(firstRunJson(), kOtherKey), "bad padding"},
      {"not JSON", *encryptText("{\"target\":[", key), "not JSON"},
      {"not UTF-8", *encryptText("{\"target\":\"\xff\"}", key), "not UTF-8"},
      {"no list", *encryptText("[1,2,3]", key), "not a JSON object"},
      {"a star that is text", *encryptText(R"({"target":[{"star":"3"}]})", key), "target[0].star"},
      {"a death out of range", *encryptText(R"({"target":[{"death":4294967296}]})", key), "target[0].death"},
      {"89 records", *encryptText(records89, key), "89 level records instead of 90"},
  };
  // The files kept aside pile up in one folder over all cases, so each turn must find exactly one
  // more than the last.
  size_t kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the fresh list that the previous turn's run left behind.
    write(saveFile(), c.bytes);
    LogCapture log;
    SaveData& save = run();
    EXPECT_EQ(save.levels, freshList());
    const std::vector<fs::path> aside = keptAside();
    ASSERT_EQ(aside.size(), ++kept) << "every damaged file is kept, none overwritten";
    // The new file may stand anywhere in the directory listing, so it is recognised by its bytes
    // together with its path in this turn's log.
    const bool found = std::any_of(aside.begin(), aside.end(), [&](const fs::path& p) {
      return read(p) == c.bytes && log.contains(p.string());
    });
    EXPECT_TRUE(found) << log.text();
    EXPECT_TRUE(log.contains(saveFile().string())) << log.text();
    EXPECT_TRUE(log.contains(c.reason)) << log.text();
    EXPECT_FALSE(log.contains(key)) << "the key is never logged";
    EXPECT_EQ(opensslDecrypt(saveFile(), key), firstRunJson());
  }
}

TEST_F(SaveTest, AFailedWriteKeepsTheOldFileAndTheProgressAndTheNextSaveTriesAgain) {
  SaveData& save = run();
  const std::string before = read(saveFile());
  save.levels[3].death = 9;
  // A folder where the temporary file would go makes the replacing rename fail, even for root.
  const std::string blocked = (dir / "data" / "blocked").string();
  fs::create_directories(fs::path(blocked) / "inside");
  // Remembered so that the same SaveData, with its unsaved death count, can be sent back to the
  // real file below.
  const std::string good = save.filename;
  save.filename = blocked;
  LogCapture log;
  EXPECT_FALSE(save.SaveGame());
  // Counts line ends: a failed save logs exactly one line.
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
  EXPECT_TRUE(log.contains("save file " + blocked + " not written")) << log.text();
  EXPECT_TRUE(fs::is_directory(fs::path(blocked) / "inside"));
  EXPECT_EQ(save.levels[3].death, 9) << "the progress stays in memory";
  EXPECT_EQ(read(saveFile()), before);

  save.filename = good;
  EXPECT_TRUE(save.SaveGame());
  // Read by a new run, so the 9 comes from the file and not from the memory of the earlier one.
  EXPECT_EQ(run().levels[3].death, 9);
}

TEST_F(SaveTest, TheKeyIsAConfigurationValueOverriddenByTheEnvironmentOrBySet) {
  // The fixture puts the environment back.
  const std::string configured = "Configured/Key+For:The.Test#0042";
  {
    // The stream lives in its own block so that it is closed, and the text is on disk, before the
    // key is read.
    std::ofstream out(dir / "config.json");
    out << R"({"saveKey": ")" << configured << R"("})";
  }
  SaveKey::setConfigFile(dir / "config.json");
  ::unsetenv(SaveKey::kEnvironment);
  EXPECT_EQ(SaveKey::get(), configured);
  ::setenv(SaveKey::kEnvironment, "0123456789abcdef0123456789abcdef", 1);
  EXPECT_EQ(SaveKey::get(), "0123456789abcdef0123456789abcdef");
  LogCapture log;
  // A refused key changes nothing and is reported by the false result.
  EXPECT_FALSE(SaveKey::set("too short"));
  EXPECT_FALSE(log.contains("too short")) << "a key is never logged";
  EXPECT_TRUE(SaveKey::set("ZYXWVUTSRQPONMLKJIHGFEDCBA987654"));
  // The environment variable is still set here, so a key given by set() comes before it, and it in
  // turn comes before the configuration.
  EXPECT_EQ(SaveKey::get(), "ZYXWVUTSRQPONMLKJIHGFEDCBA987654");
  // An empty text is accepted and withdraws the key that was set. With the variable gone too, the
  // configured key applies again.
  EXPECT_TRUE(SaveKey::set(""));
  ::unsetenv(SaveKey::kEnvironment);
  EXPECT_EQ(SaveKey::get(), configured);

  {
    std::ofstream out(dir / "config.json");
    // Same path, new content, and no second setConfigFile: the next get() has to notice the change
    // in the file.
    out << R"({"saveKey": "not thirty-two characters"})";
  }
  EXPECT_EQ(SaveKey::get(), "") << "a configured key of the wrong form is refused";
  EXPECT_FALSE(log.contains("not thirty-two")) << "a key is never logged";
}

TEST_F(SaveTest, TheKeyComesFromTheConfigurationOrTheEnvironmentAndABadOneIsRefused) {
  // The environment overrides the configuration file.
  ::setenv(SaveKey::kEnvironment, kOtherKey, 1);
  run();
  EXPECT_TRUE(opensslDecrypt(saveFile(), kOtherKey).has_value());
  ::unsetenv(SaveKey::kEnvironment);
  // That file is under the other key. Left in place, the next run would keep it aside, and the
  // checks below that nothing was kept aside would fail.
  fs::remove(saveFile());

  struct Case {
    const char* what;
    std::string config;
    const char* message;
  };
  // The key that is not ASCII has 30 plain characters and one of two bytes, 32 bytes in all, so
  // its length passes and its characters are what is refused.
  const Case cases[] = {
      {"too short", R"({"saveKey": "short-key"})", "must be exactly 32 printable ASCII characters (got 9)"},
      {"not ASCII", "{\"saveKey\": \"0123456789abcdef0123456789abcd\xc3\xa9\"}", "must be exactly 32 printable ASCII"},
      {"missing", R"({"privacyPolicyUrl": "https://example.org"})", "\"saveKey\" is missing"},
      {"not JSON", "saveKey = 1", "not a JSON object"},
  };
  // Runs with the configured key still in force, to leave a readable file that every case below
  // must not touch.
  run();
  const std::string before = read(saveFile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path config = dir / (std::string(c.what) + ".json");
    write(config, c.config);
    SaveKey::setConfigFile(config);
    LogCapture log;
    SaveData& save = run();
    EXPECT_TRUE(log.contains(config.string() + ": ")) << log.text();
    EXPECT_TRUE(log.contains(c.message)) << log.text();
    EXPECT_FALSE(log.contains("short-key")) << "a refused key is not logged either";
    EXPECT_EQ(save.levels, freshList());
    // Gives the save something new to write, so that an unchanged file shows the save was refused.
    save.levels[0].death = 1;
    EXPECT_FALSE(save.SaveGame());
    EXPECT_EQ(read(saveFile()), before) << "without a key the file is neither read, kept aside nor replaced";
    EXPECT_TRUE(keptAside().empty());
  }
}

TEST_F(SaveTest, ThereIsOneSaveDataForTheWholeRunWhateverTheScenesPlace) {
  qt_test::useContent(fs::path(QT_TEST_DATA_DIR) / "flow");
  BuildList build;
  build.add("scenes/save_data.json");
  world = std::make_unique<World>();
  SceneFiles::install(build);

  // Placed by the first scene: it stays when that scene is loaded again, and no second appears.
  ASSERT_TRUE(world->loadSceneNow(0));
  std::vector<SaveData*> all = world->findObjectsOfType<SaveData>();
  ASSERT_EQ(all.size(), 1u);
  SaveData* one = all[0];
  // Changed in memory and never saved, so reading the file again would turn the 3 back into 0.
  one->levels[5].death = 3;
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(world->loadSceneNow(0));
    world->step();
    all = world->findObjectsOfType<SaveData>();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], one);
    EXPECT_EQ(one->levels[5].death, 3) << "the records in memory are not read again";
  }
  EXPECT_EQ(&SaveData::ensureOne(), one);

  // Made by the program before the first scene: the placed one removes itself.
  SaveData& made = run();
  SceneFiles::install(build);
  ASSERT_TRUE(world->loadSceneNow(0));
  world->step();
  all = world->findObjectsOfType<SaveData>();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], &made);
}

// A symbolic link in place of the save is read through, and the first save turns it into a file
// of its own without writing where it pointed; one line says so.
TEST_F(SaveTest, ASaveThatIsASymbolicLinkIsReadThroughAndReplacedWithOneLine) {
  SaveData& first = run();
  first.levels[4].star = 3;
  ASSERT_TRUE(first.SaveGame());
  const fs::path elsewhere = dir / "elsewhere.sav";
  // Moves the real save away and puts a link under its old name, so the next run can reach the
  // progress through the link alone.
  fs::rename(saveFile(), elsewhere);
  fs::create_symlink(elsewhere, saveFile());
  const std::string target = read(elsewhere);

  // Opened after the first save, so the count of one line covers the linked run's loading and
  // nothing earlier.
  LogCapture log;
  SaveData& linked = run();
  EXPECT_EQ(linked.levels[4].star, 3) << "read through the link";
  EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << log.text();
  EXPECT_TRUE(log.contains("save file " + saveFile().string() + " is a symbolic link (to " + elsewhere.string() + ")"))
      << log.text();
  // The new death makes the saved bytes differ from the target's. Without it, a write through the
  // link would leave the same content and go unnoticed.
  linked.levels[5].death = 1;
  ASSERT_TRUE(linked.SaveGame());
  EXPECT_FALSE(fs::is_symlink(saveFile()));
  EXPECT_EQ(read(elsewhere), target) << "the link's target is left as it was";
  EXPECT_EQ(run().levels[5].death, 1);
}
