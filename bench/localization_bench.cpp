// Localisation lookups when a menu scene starts: 120 text elements with a Localization each,
// looked up in a table of 200 texts in twelve languages. The cold case parses the table once in
// the measured frame (the first scene after the program starts, or after the file changed);
// the warm case finds it parsed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/ui/graphic.h"
#include "menus/localization.h"
#include "menus/read_local_file.h"
#include "menus/register_menus.h"

namespace {
namespace fs = std::filesystem;

constexpr int kTexts = 120;
constexpr int kTableEntries = 200;

// Two content folders holding the same table, so that switching between them makes the next
// lookup parse it again.
struct Tables {
  fs::path a, b;
  Tables() {
    const fs::path root = fs::temp_directory_path() / ("qt-local-bench-" + std::to_string(::getpid()));
    a = root / "a";
    b = root / "b";
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Localization>\n";
    const char* const languages[] = {"english", "chinese", "tchinese",   "french", "italian", "german",
                                     "spanish", "russian", "polish", "portuguese", "korean", "japanese"};
    for (int i = 0; i < kTableEntries; ++i) {
      xml += "  <Text id=\"UI_TEXT_" + std::to_string(i) + "\"";
      for (const char* l : languages) xml += std::string(" ") + l + "=\"A menu text of some length, number " + std::to_string(i) + "\"";
      xml += " />\n";
    }
    xml += "</Localization>\n";
    for (const fs::path& p : {a, b}) {
      fs::create_directories(p / "Resources");
      std::ofstream(p / "Resources" / "Localization.xml") << xml;
    }
  }
  ~Tables() {
    std::error_code ec;
    fs::remove_all(a.parent_path(), ec);
  }
};

void menuSceneStarts(benchmark::State& state, bool cold) {
  engine::registerUiTypes();
  game::registerMenusTypes();
  game::ReadLocalFile::_nowLocalType = game::Local::German;
  static const Tables tables;
  engine::Resources::setContentRoot(tables.a);
  bool useA = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::World>();
    for (int i = 0; i < kTexts; ++i) {
      engine::Object& o = world->createObject("Label" + std::to_string(i));
      o.addComponent<engine::Text>();
      o.addComponent<game::Localization>()->localTextID = "UI_TEXT_" + std::to_string(i * 7 % kTableEntries);
    }
    if (cold) {
      useA = !useA;
      engine::Resources::setContentRoot(useA ? tables.a : tables.b);
    }
    state.ResumeTiming();
    world->step();  // every Localization starts and looks its text up
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  engine::Resources::setContentRoot("content");
  state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_MenuSceneStarts120LocalisedTextsCold(benchmark::State& state) { menuSceneStarts(state, true); }
void BM_MenuSceneStarts120LocalisedTextsWarm(benchmark::State& state) { menuSceneStarts(state, false); }
BENCHMARK(BM_MenuSceneStarts120LocalisedTextsCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuSceneStarts120LocalisedTextsWarm)->Unit(benchmark::kMicrosecond);

}  // namespace
