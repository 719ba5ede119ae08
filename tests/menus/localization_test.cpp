// The localisation table: lookups by identifier and language, text elements that show them,
// tables that cannot be used, the start language, and the shipped table's data.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "../support/fresh_game.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/device_services.h"
#include "engine/platform/settings.h"
#include "engine/ui/graphic.h"
#include "menus/init_language.h"
#include "menus/localization.h"
#include "menus/read_local_file.h"
#include "menus/register_menus.h"

using namespace engine;
using game::Local;
using game::Localization;
using game::ReadLocalFile;

namespace {
namespace fs = std::filesystem;

// Checks table lookups by switching the content root between folders, setting the current language
// and asking GetLocalText, either directly or through a Text that carries a Localization. The
// language is a static that outlives a test, so each test sets it before its first lookup and
// TearDown puts Chinese back. The world is a member and exists before SetUp registers the
// component types, so objects are made only in the test bodies. useTable gives a test a table of
// its own; the other tests read the table of the test data or the shipped one.
class LocalizationTest : public qt_test::FreshEngineTest {
protected:
  void SetUp() override {
    FreshEngineTest::SetUp();
    registerUiTypes();
    game::registerMenusTypes();
    qt_test::useContent(fs::path(QT_TEST_DATA_DIR) / "menus");
  }
  void TearDown() override {
    // The language and the device services are process-wide. A test that leaves its own behind
    // would change what later tests see, so both are put back before the base class tears down.
    ReadLocalFile::_nowLocalType = Local::Chinese;
    DeviceServices::install(nullptr);
    FreshEngineTest::TearDown();
  }
  // A text element with a Localization, started by one frame.
  Text& localizedText(const std::string& id, const std::string& authored = "authored") {
    Object& o = world.createObject("Label " + id);
    Text* text = o.addComponent<Text>();
    // The authored words go in before the step that starts the Localization, so a lookup that
    // fails shows as these words still standing.
    text->text = authored;
    o.addComponent<Localization>()->localTextID = id;
    world.step();
    return *text;
  }
  // A content folder of its own whose table is `xml`.
  void useTable(const std::string& xml) {
    fs::create_directories(dir / "Resources");
    // The temporary stream closes at the end of this statement, so the whole table is on disk
    // before the content root is switched to it.
    std::ofstream(dir / "Resources" / "Localization.xml", std::ios::binary) << xml;
    qt_test::useContent(dir);
  }
  World world;
};

}  // namespace

TEST_F(LocalizationTest, LookupsTakeTheLastExactMatchInTheCurrentLanguageWithNoFallBack) {
  struct Case {
    const char* id;
    Local language;
    std::optional<std::string> expected;
  };
  // A null expectation means that no element matched; an empty string means that one matched but
  // has no text for that language. Both leave the text element blank, so only the lookup result
  // tells them apart.
  const Case cases[] = {
      {"TITLE", Local::Korean, "쿼터턴"},
      {"TITLE", Local::Chinese, "四分之一转"},
      {"TWICE", Local::Chinese, "第二"},              // the last element with the identifier wins
      {"MISSING", Local::English, std::nullopt},      // no element: absent
      {"NO_KOREAN", Local::Korean, ""},               // matched, no attribute: empty, not English
      {"TITLE", static_cast<Local>(0), "Quarterturn"},  // outside 1 to 12: English
      {"TITLE", static_cast<Local>(13), "Quarterturn"},
      {"", Local::English, "empty id"},               // matches a missing or empty "id"; the last wins
      {"title", Local::English, std::nullopt},        // case-sensitive
      {"Title", Local::English, "lower case"},
      {"ESCAPED", Local::English, "Stars & deaths: \"45\""},
      {"ESCAPED", Local::Franch, "Étoiles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " in language " + std::to_string(static_cast<int>(c.language)));
    ReadLocalFile::_nowLocalType = c.language;
    // A lookup has two ways to give no text: `failed` says the table as a whole could not be used,
    // while a table in order with no such identifier gives an absent text and `failed` false.
    const ReadLocalFile::Lookup found = ReadLocalFile::GetLocalText(c.id);
    EXPECT_FALSE(found.failed);
    EXPECT_EQ(found.text, c.expected);
    // A text element shows the text, or nothing when it is absent.
    EXPECT_EQ(localizedText(c.id).text, c.expected.value_or(""));
  }
}

TEST_F(LocalizationTest, ATextFollowsTheLanguageOnlyWhenItIsToldToLocalize) {
  ReadLocalFile::_nowLocalType = Local::English;
  Text& text = localizedText("TITLE");
  EXPECT_EQ(text.text, "Quarterturn");
  ReadLocalFile::_nowLocalType = Local::Korean;
  // The text was looked up when the component started, so a frame after the language change must
  // still show the English word; only the Localize message looks it up again.
  world.step();
  EXPECT_EQ(text.text, "Quarterturn");
  EXPECT_TRUE(text.object().sendMessage("Localize"));
  EXPECT_EQ(text.text, "쿼터턴");
}

TEST_F(LocalizationTest, ATableThatCannotBeUsedLeavesTextsAsTheyAreAndIsReportedOnce) {
  const std::string good = "<Localization><Text id=\"A\" english=\"a\"/></Localization>";
  struct Case {
    const char* what;
    std::optional<std::string> xml;  // nullopt: no resource at all
    const char* message;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "Localization.xml: missing"},
      {"not well-formed", "<Localization>\n<Text id=\"A\" english=\"a\">\n</Localization>", "line 3: not well-formed XML"},
      {"another document element", "<Texts><Text id=\"A\" english=\"a\"/></Texts>", "is \"Texts\", not \"Localization\""},
      {"a comment inside", "<Localization>\n  <!-- note -->\n  <Text id=\"A\" english=\"a\"/>\n</Localization>",
       "line 2: the Localization element holds a comment"},
      {"text inside", "<Localization>stray<Text id=\"A\" english=\"a\"/></Localization>", "holds text"},
      {"an instruction inside", "<Localization><?note x?><Text id=\"A\" english=\"a\"/></Localization>",
       "holds a processing instruction"},
  };
  ReadLocalFile::_nowLocalType = Local::English;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a folder named after it, so each table has a new path and its warning can be
    // counted apart from those of the cases before.
    const fs::path folder = dir / c.what;
    fs::create_directories(folder / "Resources");
    if (c.xml) std::ofstream(folder / "Resources" / "Localization.xml", std::ios::binary) << *c.xml;
    qt_test::useContent(folder);
    LogCapture log;
    // This lookup and the one made by the text element below both meet the same bad table, yet the
    // log must end up with a single line.
    EXPECT_TRUE(ReadLocalFile::GetLocalText("A").failed);
    EXPECT_EQ(localizedText("A").text, "authored");
    const std::string file = (folder / "Resources" / "Localization.xml").string();
    EXPECT_TRUE(log.contains("warning: localisation table " + file + ": ")) << log.text();
    EXPECT_TRUE(log.contains(c.message)) << log.text();
    EXPECT_EQ(std::count(log.text().begin(), log.text().end(), '\n'), 1) << "reported once: " << log.text();
  }
  // After six unusable tables a good one must work at once: a failure does not stick to later
  // lookups.
  useTable(good);
  EXPECT_EQ(ReadLocalFile::GetLocalText("A").text, "a");
}

TEST_F(LocalizationTest, EveryLookupSeesTheTableAsItIsOnDiskNow) {
  ReadLocalFile::_nowLocalType = Local::English;
  LogCapture quiet;
  useTable("<Localization><Text id=\"A\" english=\"one\"/></Localization>");
  EXPECT_EQ(ReadLocalFile::GetLocalText("A").text, "one");
  const fs::path file = dir / "Resources" / "Localization.xml";
  const auto stamp = fs::last_write_time(file);
  // A new version of the same size: its modification time tells it from the parsed one.
  std::ofstream(file, std::ios::binary) << "<Localization><Text id=\"A\" english=\"two\"/></Localization>";
  // "one" and "two" are equally long, so the file size gives no hint of the change. The two writes
  // may also fall within one tick of the file clock, so the time is moved on by a full second.
  fs::last_write_time(file, stamp + std::chrono::seconds(1));
  EXPECT_EQ(ReadLocalFile::GetLocalText("A").text, "two");
  std::ofstream(file, std::ios::binary) << "<Localization><!-- --><Text id=\"A\" english=\"three\"/></Localization>";
  fs::last_write_time(file, stamp + std::chrono::seconds(2));
  EXPECT_TRUE(ReadLocalFile::GetLocalText("A").failed);
  fs::remove(file);
  EXPECT_TRUE(ReadLocalFile::GetLocalText("A").failed);
  qt_test::useContent(fs::path(QT_TEST_DATA_DIR) / "menus");
  // This table is usable but has no "A", so the text is absent, and the "one" and "two" parsed
  // earlier must not show through.
  EXPECT_EQ(ReadLocalFile::GetLocalText("A").text, std::nullopt);
  EXPECT_EQ(ReadLocalFile::GetLocalText("TITLE").text, "Quarterturn");
}

TEST_F(LocalizationTest, TheStartLanguageIsThePlayersChoiceElseTheDesktopsOnAFirstStartElseEnglish) {
  struct Case {
    std::optional<std::string> stored;  // "LanguageID"; nullopt: a first start
    SystemLanguage system;
    Local expected;
  };
  const Case cases[] = {
      {std::nullopt, SystemLanguage::Unknown, Local::English},
      {std::nullopt, SystemLanguage::ChineseSimplified, Local::Chinese},
      {std::nullopt, SystemLanguage::Chinese, Local::Chinese},
      {std::nullopt, SystemLanguage::ChineseTraditional, Local::TChinese},
      {std::nullopt, SystemLanguage::French, Local::Franch},
      {std::nullopt, SystemLanguage::Japanese, Local::Japanese},
      {"German", SystemLanguage::Japanese, Local::German},
      {"Franch", SystemLanguage::Unknown, Local::Franch},
      {"TChinese", SystemLanguage::ChineseSimplified, Local::TChinese},
      {"French", SystemLanguage::Korean, Local::English},  // no such member: not the desktop's either
      {"german", SystemLanguage::German, Local::English},
  };
  qt_test::useDataDir(dir / "data");
  auto services = std::make_unique<RecordingServices>();
  // The reference is taken before the pointer is moved away. The object stays where it is, so the
  // cases can go on changing its language after the install.
  RecordingServices& device = *services;
  DeviceServices::install(std::move(services));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(nothing stored)") + ", desktop " + std::to_string(static_cast<int>(c.system)));
    // The settings store is shared by all cases, so a first start needs the key deleted, not just
    // left unset.
    if (c.stored) Settings::shared().setString(game::InitLanguage::kLanguageKey, *c.stored);
    else Settings::shared().deleteKey(game::InitLanguage::kLanguageKey);
    device.language = c.system;
    // Zero is no language, so a result left over from the case before cannot pass for this one.
    ReadLocalFile::_nowLocalType = static_cast<Local>(0);
    LogCapture log;
    world.createObject("Start").addComponent<game::InitLanguage>();
    world.step();
    EXPECT_EQ(ReadLocalFile::_nowLocalType, c.expected);
    // Only "French" and "german" are refused here: names match exactly, and the accepted spelling
    // is "Franch". With nothing stored, the message must be absent.
    const bool refused = c.stored && !game::localFromName(*c.stored);
    EXPECT_EQ(log.contains("\"LanguageID\" holds \"" + c.stored.value_or("") + "\""), refused) << log.text();
  }
  EXPECT_EQ(device.sleepTimeout(), DeviceServices::kNeverSleep);
}

TEST_F(LocalizationTest, TheShippedTableNamesEveryWorldInAllTwelveLanguagesOnce) {
  pugi::xml_document doc;
  const fs::path file = fs::path(QT_CONTENT_DIR) / "Resources" / "Localization.xml";
  // pugixml drops comments by default. They are asked for here so that the node type check below
  // can catch one, since a comment makes the whole table unusable for the game's lookup.
  ASSERT_TRUE(doc.load_file(file.c_str(), pugi::parse_default | pugi::parse_comments)) << file;
  const char* const languages[] = {"english", "chinese", "tchinese",   "french", "italian", "german",
                                   "spanish", "russian", "polish", "portuguese", "korean", "japanese"};
  std::set<std::string> ids;
  for (const pugi::xml_node& n : doc.document_element().children()) {
    ASSERT_EQ(n.type(), pugi::node_element) << "only text elements inside Localization";
    const std::string id = n.attribute("id").as_string();
    EXPECT_FALSE(id.empty());
    // A duplicate would not fail at run time, because the last element wins without a word, so it
    // has to be caught here.
    EXPECT_TRUE(ids.insert(id).second) << id << " appears twice";
    for (const char* language : languages) EXPECT_STRNE(n.attribute(language).as_string(""), "") << id << " " << language;
  }
  for (int w = 1; w <= 6; ++w) EXPECT_TRUE(ids.count("UI_LEVEL_TYPE" + std::to_string(w))) << w;

  // The game's own lookup reads it too, in every language.
  qt_test::useContent(QT_CONTENT_DIR);
  // The languages are numbered 1 to 12. Numbers outside that range read as English, so a wider
  // loop would test English again.
  for (int language = 1; language <= 12; ++language) {
    ReadLocalFile::_nowLocalType = static_cast<Local>(language);
    EXPECT_NE(ReadLocalFile::GetLocalText("UI_LEVEL_TYPE3").text.value_or(""), "") << language;
  }
}
