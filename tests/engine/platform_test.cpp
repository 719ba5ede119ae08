// The platform module: data folder, atomic file writes, the settings store, AES and Base64, and
// device services (web addresses, system language).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "../support/fresh_game.h"
#include "engine/core/log.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/device_services.h"
#include "engine/platform/files.h"
#include "engine/platform/settings.h"
#include "engine/platform/utf8.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Sets (or unsets, with nullopt) environment variables for one test and restores them after.
class ScopedEnv {
public:
  // Undoes the changes newest first. A name set twice has two entries, and the oldest, holding the
  // value from before the test, must be written last. LC_ALL unset and then set to it_IT.UTF-8 is
  // first unset again, then given back what the machine had.
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      it->second ? ::setenv(it->first.c_str(), it->second->c_str(), 1) : ::unsetenv(it->first.c_str());
  }
  // Can be called repeatedly for one name. The value is read before it is changed, and an unset
  // variable is saved as nullopt, so it is later unset again and not left as an empty string.
  void set(const std::string& name, std::optional<std::string> value) {
    const char* old = std::getenv(name.c_str());
    // Copies the old text at once: the pointer from getenv may no longer be good after the setenv
    // below.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  }

private:
  // One entry per call of set, oldest first; the destructor relies on that order.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa".
int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Turns pairs of hex digits into raw bytes: "6bc1" becomes the two bytes 0x6b and 0xc1. An odd
// last digit is dropped without notice, and stoi throws on a pair that it cannot read at all.
std::string hex(std::string_view digits) {
  std::string r;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    r += static_cast<char>(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16));
  return r;
}

// The helpers work on dir, the folder from the base fixture. Tests compare the full result of
// names() with what they expect, so a forgotten temporary file makes them fail.
class PlatformTest : public qt_test::FreshEngineTest {
protected:
  // The stream is a temporary, so the file is flushed and closed when the statement ends and the
  // next line can read it. Binary mode keeps the bytes as given; a failed write is not reported
  // here.
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  // A file that cannot be read gives a marker text, so a comparison fails with a clear message
  // where value() would throw.
  static std::string read(const fs::path& p) { return Files::readBytes(p).value_or("<unreadable>"); }
  // Lists files and folders directly in dir, not deeper. Directory iteration has no fixed order,
  // hence the sort before tests compare or index the result.
  std::vector<std::string> names() const {
    std::vector<std::string> r;
    for (const auto& e : fs::directory_iterator(dir)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }
};

}  // namespace

// ---- data folder ----

TEST_F(PlatformTest, DataFolderIsTheOptionElseXdgDataHomeElseHomeAndIsCreated) {
  // Restores the variables when the test returns, even early. HOME and XDG_DATA_HOME both point
  // below dir, so the folder that path() makes never lands in the real home.
  ScopedEnv env;
  env.set("HOME", (dir / "home").string());
  env.set("XDG_DATA_HOME", (dir / "xdg").string());
  EXPECT_EQ(DataDir::resolve(), dir / "xdg" / "quarterturn");
  env.set("XDG_DATA_HOME", "relative/path");  // invalid by the base-directory rules: ignored
  EXPECT_EQ(DataDir::resolve(), dir / "home" / ".local" / "share" / "quarterturn");
  env.set("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(DataDir::resolve(), dir / "home" / ".local" / "share" / "quarterturn");
  EXPECT_EQ(DataDir::path(), dir / "home" / ".local" / "share" / "quarterturn");
  EXPECT_TRUE(fs::is_directory(dir / "home" / ".local" / "share" / "quarterturn")) << "made with its parents";

  // A folder set explicitly outranks the environment: XDG_DATA_HOME is made valid again below, and
  // path() must still give this one.
  DataDir::set(dir / "option" / "data");
  env.set("XDG_DATA_HOME", (dir / "xdg").string());
  EXPECT_EQ(DataDir::path(), dir / "option" / "data");
  EXPECT_TRUE(fs::is_directory(dir / "option" / "data"));
  EXPECT_EQ(DataDir::file("settings.json"), dir / "option" / "data" / "settings.json");

  LogCapture log;
  // Only a plain name is accepted. Empty names, separators and two dots anywhere are refused, even
  // in "a..b", which leads to no parent folder. Each of the six adds one error line, so the count
  // below must change with this list.
  for (const char* bad : {"", "..", "../GameData.sav", "sub/file", "/etc/passwd", "a..b"})
    EXPECT_EQ(DataDir::file(bad), std::nullopt) << bad;
  EXPECT_EQ(occurrences(log.text(), "error: data file name"), 6);
}

// ---- files ----

TEST_F(PlatformTest, AtomicWriteReplacesTheWholeFileKeepsItsModeAndLeavesNoTemporary) {
  const fs::path file = dir / "GameData.sav";
  // The first text is longer than the second on purpose: writing over it in place without cutting
  // the file would leave its tail behind.
  ASSERT_TRUE(Files::writeAtomic(file, "first version, longer than the second"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new data file is private to its owner";
  ::chmod(file.c_str(), 0640);
  // The mode is now 0640, not the 0600 of a new file, so the check below can tell a mode carried
  // over from one set afresh.
  ASSERT_TRUE(Files::writeAtomic(file, "second"));
  EXPECT_EQ(read(file), "second");
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"GameData.sav"});
}

TEST_F(PlatformTest, FailedAtomicWriteLeavesWhatWasThereAndNoTemporary) {
  // Tests may run as root, which writes anywhere: a directory in the file's place makes the
  // final rename fail after the data has been written.
  const fs::path file = dir / "settings.json";
  // A file cannot be renamed over a directory, for root either. The file inside shows afterwards
  // that the directory was left alone and not removed and made again.
  fs::create_directory(file);
  write(file / "inside", "kept");
  std::string error;
  EXPECT_FALSE(Files::writeAtomic(file, "new content", &error));
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(read(file / "inside"), "kept");
  EXPECT_EQ(names(), std::vector<std::string>{"settings.json"});

  // Emptied so that the text checked next can only come from the second failure, where the parent
  // folder does not exist.
  error.clear();
  EXPECT_FALSE(Files::writeAtomic(dir / "missing" / "file", "x", &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST_F(PlatformTest, KeepAsideNeverOverwritesAnEarlierCopyAndReadTextDropsTheBom) {
  const fs::path file = dir / "settings.json";
  write(file, "first damage");
  const auto a = Files::keepAside(file);
  write(file, "second damage");
  const auto b = Files::keepAside(file);  // within the same second: same time stamp
  // Must stop the test on failure, since both results are dereferenced below.
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_TRUE(a->filename().string().starts_with("settings.json.damaged-")) << *a;
  EXPECT_EQ(read(*a), "first damage");
  EXPECT_EQ(read(*b), "second damage");
  EXPECT_FALSE(fs::exists(file));
  std::string error;
  // The second keepAside moved the file away, so there is nothing left to move: the result is
  // empty and the error names the file.
  EXPECT_FALSE(Files::keepAside(file, &error));
  EXPECT_NE(error.find("settings.json"), std::string::npos);

  // The three bytes are the UTF-8 byte order mark. A hex escape takes in all hex digits that
  // follow, so the text after it must not begin with 0-9 or a-f unless the literal is split.
  write(file, "\xEF\xBB\xBFtext");
  EXPECT_EQ(Files::readText(file), "text");
  EXPECT_EQ(Files::readBytes(file), "\xEF\xBB\xBFtext");
  EXPECT_EQ(Files::readText(dir / "none", &error), std::nullopt);
  EXPECT_NE(error.find("none"), std::string::npos);
}

// ---- settings ----

TEST_F(PlatformTest, SettingsKeepEveryValueAcrossReloads) {
  const fs::path file = dir / "settings.json";
  LogCapture log;
  {
    // This store lives only in the inner block, so the values read further down must have come
    // from the file.
    Settings s(file);
    EXPECT_EQ(s.getFloat("VolumeMusic", 0.8f), 0.8f) << "no file: the defaults";
    EXPECT_FALSE(s.hasKey("VolumeMusic"));
    s.setFloat("VolumeEffect", 0.35f);
    s.setFloat("VolumeMusic", 0.8f);
    s.setString("LanguageID", "Franch");
    s.setInt("Runs", 3);
    s.setString("Name", "\xE4\xB8\xAD\xE6\x96\x87");
    s.setInt("Name", -7);  // a new type replaces the old value
    s.setString("Gone", "x");
    s.deleteKey("Gone");
    s.setFloat("VolumeEffect", std::nanf(""));  // refused: JSON has no NaN
    s.setString("Bad", "\xC3");                 // refused: not UTF-8
    // No save() here: every set is already on disk.
  }
  EXPECT_EQ(occurrences(log.text(), "warning: settings: refused"), 2) << log.text();
  EXPECT_NE(read(file).find("\"VolumeMusic\": 0.8"), std::string::npos) << "floats are written as typed:\n"
                                                                        << read(file);
  // From here the log holds only what the reload and the matching reads say, which must be
  // nothing.
  log.clear();
  Settings s(file);
  // Still 0.35: the refused NaN left the earlier value in place, in memory and on disk.
  EXPECT_EQ(s.getFloat("VolumeEffect", 1.0f), 0.35f);
  EXPECT_EQ(s.getFloat("VolumeMusic", 0.0f), 0.8f);
  EXPECT_EQ(s.getString("LanguageID"), "Franch");
  EXPECT_EQ(s.getInt("Runs"), 3);
  EXPECT_EQ(s.getFloat("Runs"), 3.0f) << "a whole number reads as a float too";
  EXPECT_EQ(s.getInt("Name"), -7);
  EXPECT_FALSE(s.hasKey("Gone"));
  EXPECT_FALSE(s.hasKey("Bad"));
  EXPECT_EQ(log.text(), "") << "a file the store wrote loads cleanly";
  // Reads of the wrong type return the caller's default. They come after the empty-log check
  // because such a read can add a line, as the one for "Runs" does. Whole numbers widen to float,
  // but 0.35 is not cut down to an int.
  EXPECT_EQ(s.getInt("VolumeEffect", 5), 5) << "a fraction is not an int";
  EXPECT_EQ(s.getString("Runs", "none"), "none");
  EXPECT_TRUE(log.contains("\"Runs\" holds a whole number, not a string"));
}

TEST_F(PlatformTest, DamagedSettingsFileGivesDefaultsIsKeptAsideAndReportedOnce) {
  struct Case {
    const char* content;
    const char* cause;
  };
  // Covers broken syntax, a wrong top level, value types the store does not hold, and bad UTF-8.
  // An empty file counts as damaged, unlike a missing one, which gives the defaults without a
  // word.
  const Case cases[] = {
      {"{\"VolumeMusic\": 0.5,", "parse error at line 1"},
      {"", "parse error"},
      {"[0.5]", "the top level is an array"},
      {"{\"VolumeMusic\": [0.5]}", "\"VolumeMusic\" holds an array"},
      {"{\"VolumeMusic\": null}", "\"VolumeMusic\" holds null"},
      {"{\"VolumeMusic\": true}", "\"VolumeMusic\" holds a boolean"},
      {"{\"LanguageID\": \"\xC3\"}", "parse error"},  // not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // Each case leaves a kept copy and a new settings file behind; without a fresh folder the next
    // case would find more than one name.
    fs::remove_all(dir);
    fs::create_directory(dir);
    const fs::path file = dir / "settings.json";
    write(file, c.content);
    LogCapture log;
    {
      Settings s(file);
      EXPECT_FALSE(s.hasKey("VolumeMusic"));
      EXPECT_EQ(s.getFloat("VolumeMusic", 0.8f), 0.8f);
    }
    // Exactly one warning for the load; the two reads above must not add their own.
    EXPECT_EQ(occurrences(log.text(), "warning:"), 1) << log.text();
    EXPECT_TRUE(log.contains(file.string())) << log.text();
    EXPECT_TRUE(log.contains(c.cause)) << log.text();
    const std::vector<std::string> kept = names();
    // Guards kept[0], and shows that the damaged file was moved and not copied: its old name is
    // gone from the folder.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].starts_with("settings.json.damaged-")) << kept[0];
    EXPECT_EQ(read(dir / kept[0]), c.content) << "the damaged file is kept as it was";

    log.clear();
    Settings again(file);
    again.setFloat("VolumeMusic", 0.5f);
    EXPECT_EQ(log.text(), "") << "reported once: the next load finds no file";
    EXPECT_EQ(Settings(file).getFloat("VolumeMusic"), 0.5f);
    // Read again after the new save, which must not touch the kept copy.
    EXPECT_EQ(read(dir / kept[0]), c.content);
  }
}

// A settings file that is no file the game wrote: a FIFO would block `open` for ever, a link to
// /dev/zero would be read until memory runs out, a huge file likewise. Each is damaged: one line,
// the defaults, and the thing is moved aside so the next save writes a real file.
TEST_F(PlatformTest, SettingsThatAreNoRegularFileOrTooLargeAreDamagedAndNeverBlock) {
  struct Case {
    const char* what;
    // Returns void because ASSERT_EQ, used in the FIFO case, can only leave a function without a
    // result. It leaves the lambda alone, not the whole test.
    std::function<void(const fs::path&)> make;
    const char* cause;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "it is a FIFO, not a regular file"},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       "it is a character device, not a regular file"},
      {"a sparse 5 GB file",
       [](const fs::path& f) {
         // resize_file needs a file that already exists.
         write(f, "{}");
         // 5 << 30 is 5,368,709,120 bytes, or 5120 MB of 1,048,576 bytes, the figure in the
         // expected message. It does not fit a 32-bit int, hence uintmax_t. The added part is a
         // hole that takes up almost no disk space.
         fs::resize_file(f, uintmax_t{5} << 30);
       },
       "it is 5120 MB, more than the 4 MB a file of its kind may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes a link left by the case before without following it, so /dev/zero itself is not
    // touched.
    fs::remove_all(dir);
    fs::create_directory(dir);
    const fs::path file = dir / "settings.json";
    c.make(file);
    LogCapture log;
    {
      Settings s(file);
      EXPECT_EQ(s.getFloat("VolumeMusic", 0.8f), 0.8f);
    }
    EXPECT_EQ(occurrences(log.text(), "warning:"), 1) << log.text();
    EXPECT_TRUE(log.contains(file.string() + " is damaged: " + c.cause)) << log.text();
    Settings again(file);
    again.setFloat("VolumeMusic", 0.5f);
    EXPECT_EQ(Settings(file).getFloat("VolumeMusic"), 0.5f);
    // symlink_status looks at the path itself. A plain is_regular_file would follow a link and
    // could pass for a link to a real file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << "the next save writes a real file";
  }
}

TEST_F(PlatformTest, SettingsThatCannotBeWrittenKeepTheValueAndWriteItLater) {
  const fs::path file = dir / "settings.json";
  fs::create_directory(file);  // in the way of the file (tests may run as root)
  LogCapture log;
  Settings s(file);
  // This set and the next both fail to reach the disk. The values stay readable in memory, and
  // only the first failure is logged.
  s.setString("LanguageID", "German");
  s.setFloat("VolumeMusic", 0.3f);
  EXPECT_EQ(s.getString("LanguageID"), "German");
  EXPECT_EQ(occurrences(log.text(), "error: settings: cannot write"), 1) << "once, not at every set:\n" << log.text();
  fs::remove_all(file);
  // With the directory gone, save() writes both values without another set; the new store below
  // proves that they are on disk.
  EXPECT_TRUE(s.save());
  Settings reloaded(file);
  EXPECT_EQ(reloaded.getString("LanguageID"), "German");
  EXPECT_EQ(reloaded.getFloat("VolumeMusic"), 0.3f);
}

TEST_F(PlatformTest, SharedSettingsLiveInTheDataFolder) {
  DataDir::set(dir / "data");
  Settings::shared().setString("LanguageID", "Korean");
  EXPECT_TRUE(fs::exists(dir / "data" / "settings.json"));
  // Drops the store held in memory, so the value read next must come from the file in the data
  // folder.
  Settings::resetShared();
  EXPECT_EQ(Settings::shared().getString("LanguageID"), "Korean");
}

// ---- Base64, AES, UTF-8 ----

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  // The lengths from 0 to 6 bytes go through each padding: one byte left over gives "==", two give
  // "=", none gives no padding. The last entry reaches the two symbols of the alphabet: FB FF BF
  // splits into the 6-bit values 62, 63, 62, 63, which are "+/+/".
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const auto& [plain, coded] : vectors) {
    EXPECT_EQ(Base64::encode(plain), coded);
    EXPECT_EQ(Base64::decode(coded), plain) << coded;
  }
  EXPECT_EQ(Base64::decode("Zm9v\r\nYmFy\n"), "foobar") << "line breaks and blanks are skipped";
}

TEST(Base64, RejectsGarbageWithAReason) {
  // Which reason is given depends on the text. "Zg=" fails on its length, while "Z===" has a good
  // length but too many '='. Offsets count from 0, so the '!' after four characters is at 4. Byte
  // 0x80 must be shown as 128 even where char is signed.
  const std::pair<const char*, const char*> bad[] = {
      {"Zm9v!", "invalid character '!' at offset 4"},
      {"Zm9-", "invalid character '-'"},  // URL-safe alphabet is not standard Base64
      {"Zm9\x80", "invalid character byte 128"},
      {"Zm9", "not a multiple of 4"},
      {"Zg=", "not a multiple of 4"},
      {"Z===", "misplaced '='"},
      {"=Zg=", "misplaced '='"},
      {"Zg==Zg==", "data after '=' padding"},
      {"Zg==========", "misplaced '='"},
  };
  for (const auto& [text, why] : bad) {
    std::string error;
    EXPECT_EQ(Base64::decode(text, &error), std::nullopt) << text;
    EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
  }
}

TEST_F(PlatformTest, AesEcbMatchesTheNistVectorsWithPkcs7Padding) {
  // NIST SP 800-38A, F.1.5 (ECB-AES256), four blocks; a fifth block of padding follows.
  const std::string key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  const std::string plain =
      hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
          "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
  const std::string expected =
      hex("f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
          "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7");
  const auto cipher = Aes::encryptEcb(plain, key);
  ASSERT_TRUE(cipher);
  // 64 bytes of text fill four blocks exactly, and PKCS#7 then adds a whole block: 64 + 16 = 80.
  // Only the first 64 bytes are compared with the vector, which has no padding.
  ASSERT_EQ(cipher->size(), 80u);
  EXPECT_EQ(cipher->substr(0, 64), expected);
  EXPECT_EQ(Aes::decryptEcb(*cipher, key), plain);
  // FIPS-197 C.1 (AES-128): the key size picks the variant.
  const auto c128 = Aes::encryptEcb(hex("00112233445566778899aabbccddeeff"), hex("000102030405060708090a0b0c0d0e0f"));
  ASSERT_TRUE(c128);
  EXPECT_EQ(c128->substr(0, 16), hex("69c4e0d86a7b0430d8cdb78070b4c55a"));

  // Padding adds 1 to 16 bytes, never none: 0, 1 and 15 bytes give 16, while 16 and 17 give 32.
  for (size_t n : {0u, 1u, 15u, 16u, 17u})
    EXPECT_EQ(Aes::encryptEcb(std::string(n, 'a'), key)->size(), (n / 16 + 1) * 16);

  std::string error;
  EXPECT_EQ(Aes::encryptEcb("x", "short key", &error), std::nullopt);
  EXPECT_NE(error.find("9 bytes"), std::string::npos) << error;
  // 70 bytes are four blocks and 6 bytes over, so the length is refused before padding could
  // matter.
  EXPECT_EQ(Aes::decryptEcb(cipher->substr(0, 70), key, &error), std::nullopt);
  EXPECT_NE(error.find("16-byte blocks"), std::string::npos) << error;
}

TEST_F(PlatformTest, SaveCipherRoundTripsUnderItsKeyAndFailsUnderAnother) {
  const std::string key = "Test-Key/For+The:Cipher.Round#01";
  ASSERT_EQ(key.size(), 32u);
  // A first-run save text is 3,251 characters: 3,264 bytes of cipher text, 4,352 Base64 characters.
  std::string json = "{\"target\":[";
  while (json.size() < 3250) json += "{\"star\":0,\"death\":0,\"select\":false},";
  // The loop stops at 11 + 90 * 36 = 3251 characters, so this cuts off the last comma before the
  // brace is added. The text need not be valid JSON; only its length counts.
  json.resize(3250);
  json += "}";
  ASSERT_EQ(json.size(), 3251u);
  const auto coded = encryptText(json, key);
  ASSERT_TRUE(coded);
  // 3251 bytes pad up to 204 blocks, or 3264 bytes. That divides by 3, so Base64 needs no '=':
  // 3264 / 3 * 4 = 4352.
  EXPECT_EQ(coded->size(), 4352u);
  EXPECT_EQ(coded->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_EQ(Base64::decode(*coded)->size(), 3264u);
  EXPECT_EQ(decryptText(*coded, key), json);

  std::string error;
  // This key also has 32 bytes, so it passes the length check and fails only after decryption.
  // Roughly one wrong key in 256 happens to yield valid padding, so after changing the text or a
  // key this case may need a different one.
  EXPECT_EQ(decryptText(*coded, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", &error), std::nullopt);
  EXPECT_NE(error.find("bad padding"), std::string::npos) << error;
  EXPECT_EQ(decryptText("not base64!", key, &error), std::nullopt);
  EXPECT_NE(error.find("not Base64"), std::string::npos) << error;
}

TEST(Utf8, TellsWellFormedTextFromMalformed) {
  // The malformed ones are a lead byte with nothing after it, a lone continuation byte, an
  // overlong form, the surrogate U+D800, U+110000 just past the last code point, and a three-byte
  // character cut short.
  const std::pair<const char*, bool> cases[] = {
      {"plain", true},
      {"\xE4\xB8\xAD\xE6\x96\x87", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},
      {"\x80", false},
      {"\xC0\xAF", false},  // overlong '/'
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xE4\xB8", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(Utf8::isValid(text), valid) << ::testing::PrintToString(text);
}

// ---- device services ----

TEST(DeviceServicesTest, OpensOnlyWebAddressesAndPassesThemAsOneArgument) {
  const char* good[] = {
      "https://example.com/privacy", "HTTP://Example.com:8080/a?b=c&d=%20#top",
      "https://example.com/$(touch%20x);rm",  // valid characters, harmless without a shell
  };
  // Refused for a missing or different scheme, an empty host, even with a port, a blank or control
  // character, a broken percent escape, quotes and backticks, a leading dash, or raw bytes outside
  // ASCII.
  const char* bad[] = {
      "",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "ftp://example.com",
      "mailto:a@example.com",
      "https://",
      "http:///path",
      "https://:80/",
      "https://exa mple.com",
      "https://example.com/\n-x",
      "https://example.com/%zz",
      "https://example.com/\"q\"",
      "https://example.com/`id`",
      "-https://example.com",
      "https://example.com/\xC3\xA9",
  };
  RecordingServices services;
  LogCapture log;
  for (const char* url : good) EXPECT_TRUE(services.openUrl(url)) << url;
  for (const char* url : bad) EXPECT_FALSE(services.openUrl(url)) << url;
  // 2020 characters, each of them valid: refused for its length alone.
  EXPECT_EQ(services.openUrl(std::string("https://example.com/") + std::string(2000, 'a')), false);
  // Equal sizes show that no refused address was launched, and make the indexing below valid.
  ASSERT_EQ(services.launched.size(), std::size(good));
  for (size_t i = 0; i < std::size(good); ++i)
    EXPECT_EQ(services.launched[i], (std::vector<std::string>{"xdg-open", good[i]}));
  // One warning for each bad address, plus one for the overlong address.
  EXPECT_EQ(occurrences(log.text(), "warning: not opening"), static_cast<int>(std::size(bad)) + 1);
  // A raw line break would let an address start a line of its own in the log.
  EXPECT_FALSE(log.contains("\n-x")) << "control characters are escaped in the log";
}

TEST_F(PlatformTest, DesktopOpenerGetsTheAddressVerbatimWithNoShell) {
  const fs::path out = dir / "args.txt";
  const fs::path opener = dir / "fake-opener";
  // The script writes one argument per line to a .part file and renames it when done. The wait
  // below looks for the final name, so it cannot see a half-written file.
  write(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.string() + ".part\"\nmv \"" +
                    out.string() + ".part\" \"" + out.string() + "\"\n");
  ::chmod(opener.c_str(), 0755);
  // Through a shell this would run touch with the path as its argument.
  const std::string url = "https://example.com/;touch$IFS" + (dir / "pwned").string() + ";x&y='z'";
  DesktopServices services(opener.string());
  ASSERT_TRUE(services.openUrl(url));
  // The opener runs as its own process and may finish after openUrl returns. Waits up to 500 * 10
  // ms = 5 seconds, then lets the read below fail.
  for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // A single line equal to the address means that it arrived as one argument, with nothing
  // expanded or split.
  EXPECT_EQ(read(out), url + "\n");
  EXPECT_FALSE(fs::exists(dir / "pwned"));

  LogCapture log;
  DesktopServices missing((dir / "no-such-opener").string());
  // A program that cannot be started must show in the result of openUrl, not only in the log.
  EXPECT_FALSE(missing.openUrl("https://example.com/"));
  EXPECT_TRUE(log.contains("cannot run")) << log.text();
}

TEST(DeviceServicesTest, SystemLanguageComesFromTheLocaleVariablesInOrder) {
  // Encoding and modifier are ignored, and '-' works like '_'. For Chinese the region or script
  // decides: CN, SG and Hans are simplified, TW, HK and Hant traditional, and a bare "zh" stays
  // undecided. A real locale outside the known languages, such as nl_NL, gives Unknown.
  const std::pair<const char*, SystemLanguage> locales[] = {
      {"en_US.UTF-8", SystemLanguage::English},
      {"zh", SystemLanguage::Chinese},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_SG", SystemLanguage::ChineseSimplified},
      {"zh-Hans", SystemLanguage::ChineseSimplified},
      {"zh_TW.Big5", SystemLanguage::ChineseTraditional},
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh-Hant-TW", SystemLanguage::ChineseTraditional},
      {"fr_CA", SystemLanguage::French},
      {"pt_BR.UTF-8", SystemLanguage::Portuguese},
      {"de_DE@euro", SystemLanguage::German},
      {"ja_JP.eucJP", SystemLanguage::Japanese},
      {"nl_NL", SystemLanguage::Unknown},
      {"C", SystemLanguage::Unknown},
      {"POSIX", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
  };
  for (const auto& [locale, language] : locales) EXPECT_EQ(languageFromLocale(locale), language) << locale;
  EXPECT_EQ(languageCode(SystemLanguage::ChineseTraditional), "zh-Hant");
  EXPECT_EQ(languageCode(SystemLanguage::Unknown), "");

  ScopedEnv env;
  // The three variables that outrank LANG are cleared first, or the machine's own settings would
  // decide the result. They are then set from weakest to strongest, each overriding those before
  // it.
  env.set("LANGUAGE", std::nullopt);
  env.set("LC_ALL", std::nullopt);
  env.set("LC_MESSAGES", std::nullopt);
  env.set("LANG", "de_DE.UTF-8");
  // One object answers all the queries below, so it must read the environment at each call and not
  // keep its first answer.
  DesktopServices desktop;
  EXPECT_EQ(desktop.systemLanguage(), SystemLanguage::German);
  env.set("LC_MESSAGES", "ko_KR.UTF-8");
  EXPECT_EQ(desktop.systemLanguage(), SystemLanguage::Korean);
  env.set("LC_ALL", "it_IT.UTF-8");
  EXPECT_EQ(desktop.systemLanguage(), SystemLanguage::Italian);
  // LANGUAGE is a list split by colons. The empty first entry is skipped, and zh_TW wins over both
  // the later "en" and LC_ALL.
  env.set("LANGUAGE", ":zh_TW:en");
  EXPECT_EQ(desktop.systemLanguage(), SystemLanguage::ChineseTraditional);
  EXPECT_EQ(RecordingServices().systemLanguage(), SystemLanguage::Unknown) << "headless runs do not read the machine";
}
