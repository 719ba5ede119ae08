// The shipped texts: the titles and tutorial hints of the levels are in the table in all twelve
// languages, and every character of every text is in a face the front end sets that language's
// texts in.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>

#include "app/text.h"
#include "levels/level_file.h"
#include "menus/local.h"

namespace {
namespace fs = std::filesystem;

// The table's attribute of each language, in the order of the enumeration.
const char* const kAttributes[] = {"english", "chinese", "tchinese", "french",     "italian", "german",
                                   "spanish", "russian", "polish",   "portuguese", "korean",  "japanese"};

pugi::xml_node shippedTable(pugi::xml_document& doc) {
  const fs::path file = fs::path(QT_CONTENT_DIR) / "Resources" / "Localization.xml";
  EXPECT_TRUE(doc.load_file(file.c_str())) << file;
  return doc.child("Localization");
}

}  // namespace

TEST(TextsTest, EveryTitleAndTutorialHintOfTheLevelsHasItsTwelveTexts) {
  pugi::xml_document doc;
  std::map<std::string, pugi::xml_node> table;
  for (pugi::xml_node n : shippedTable(doc).children()) table[n.attribute("id").value()] = n;

  std::map<std::string, std::string> ids;  // id -> the first level that shows it
  for (const auto& e : fs::directory_iterator(fs::path(QT_CONTENT_DIR) / "levels")) {
    if (e.path().extension() != ".lvl") continue;
    const game::LevelParse parsed = game::loadLevelFile(e.path());
    ASSERT_TRUE(parsed.ok()) << parsed.problems.front().text(e.path().filename().string());
    const std::string file = e.path().filename().string();
    if (!parsed.level.title.empty()) ids.emplace(parsed.level.title, file);
    for (const game::StepLink& step : parsed.level.steps) ids.emplace(step.hint, file);
  }
  ASSERT_TRUE(ids.count("TUTOR_WALK") && ids.count("LEVEL_1_1")) << "the levels have titles and the tutorial hints";
  for (const auto& [id, file] : ids) {
    auto it = table.find(id);
    if (it == table.end()) {
      ADD_FAILURE() << file << ": text " << id << " is not in Localization.xml";
      continue;
    }
    for (const char* language : kAttributes)
      EXPECT_STRNE(it->second.attribute(language).value(), "") << id << " has no " << language << " text";
  }
}

namespace {

// Whether a face provides a character, with each face opened once.
class GlyphProbe {
public:
  GlyphProbe() : ready_(TTF_Init() == 0) {}
  ~GlyphProbe() {
    for (auto& [face, font] : fonts_)
      if (font) TTF_CloseFont(font);
    if (ready_) TTF_Quit();
  }
  bool ready() const { return ready_; }
  bool provides(const std::optional<app::FaceFile>& face, char32_t c) {
    if (!face) return false;
    auto [it, added] = fonts_.emplace(*face, nullptr);
    if (added) it->second = TTF_OpenFontIndex(face->path.c_str(), 16, face->index);
    return it->second && TTF_GlyphIsProvided32(it->second, c);
  }

private:
  bool ready_;
  std::map<app::FaceFile, TTF_Font*> fonts_;
};

}  // namespace

TEST(TextsTest, EveryCharacterOfEveryTextIsInTheLatinFaceOrTheCjkFaceOfItsLanguage) {
  app::FontCatalog catalog;
  GlyphProbe probe;
  if (!probe.ready() || !catalog.primary()) GTEST_SKIP() << "SDL_ttf or the Latin face is not available";
  for (app::CjkForm form : {app::CjkForm::SimplifiedChinese, app::CjkForm::TraditionalChinese, app::CjkForm::Japanese,
                            app::CjkForm::Korean})
    if (!catalog.cjk(form)) GTEST_SKIP() << "no CJK face is installed for form " << static_cast<int>(form);

  pugi::xml_document doc;
  const pugi::xml_node table = shippedTable(doc);
  ASSERT_TRUE(table.first_child());
  for (int language = 1; language <= 12; ++language) {
    const std::string_view name = game::localName(static_cast<game::Local>(language));
    const app::CjkForm languageForm = app::cjkFormOfLanguage(name);
    for (pugi::xml_node n : table.children()) {
      const std::u32string text = app::decodeUtf8(n.attribute(kAttributes[language - 1]).value());
      // As the front end sets it: the Latin face first, then the CJK face of the text's form.
      const std::optional<app::FaceFile>& cjk = catalog.cjk(app::cjkFormOf(text, languageForm));
      std::string missing;
      for (char32_t c : text) {
        if (c < 0x20 || c == U' ' || c == 0x3000 || c == 0xA0) continue;
        if (probe.provides(catalog.primary(), c) || probe.provides(cjk, c)) continue;
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X", static_cast<unsigned>(c));
        missing += code;
      }
      EXPECT_EQ(missing, "") << n.attribute("id").value() << " in " << name;
    }
  }
}
