// The layers of the source tree: includes point downwards only. The engine includes no game,
// harness or program header and no SDL; the game (player, elements, flow, menus, levels, editor)
// includes no harness or program header and no SDL, Bullet or cipher library (Mbed TLS, or
// OpenSSL) header; the harness includes no program header.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/file_text.h"

namespace {

namespace fs = std::filesystem;

enum class Layer { Engine, Game, Harness, App, Other };

Layer layerOf(const std::string& folder) {
  if (folder == "engine") return Layer::Engine;
  if (folder == "player" || folder == "elements" || folder == "flow" || folder == "menus" || folder == "levels" ||
      folder == "editor")
    return Layer::Game;
  if (folder == "harness") return Layer::Harness;
  if (folder == "app") return Layer::App;
  return Layer::Other;
}

// What a layer may not include: folders of higher layers, and libraries that only lower layers
// wrap (the game sees engine types, never SDL, Bullet or the cipher library).
bool forbidden(Layer from, const std::string& include, bool quoted) {
  if (quoted) {
    const Layer to = layerOf(include.substr(0, include.find('/')));
    switch (from) {
      case Layer::Engine: return to == Layer::Game || to == Layer::Harness || to == Layer::App;
      case Layer::Game: return to == Layer::Harness || to == Layer::App;
      case Layer::Harness: return to == Layer::App;
      default: return false;
    }
  }
  const bool sdl = include.rfind("SDL", 0) == 0;
  const bool bullet = include.rfind("bullet/", 0) == 0 || include.rfind("btBullet", 0) == 0 || include.rfind("Bullet", 0) == 0;
  const bool cipher = include.rfind("mbedtls/", 0) == 0 || include.rfind("openssl/", 0) == 0;
  if (from == Layer::Engine) return sdl;
  if (from == Layer::Game || from == Layer::Harness) return sdl || bullet || cipher;
  return false;
}

// The includes of `text` (a file of folder `folder` under src/) that its layer may not use,
// as "file:line: #include ...".
std::vector<std::string> layerViolations(const std::string& file, const std::string& folder, const std::string& text) {
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<std::string> out;
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    std::smatch m;
    if (std::regex_search(line, m, include) && forbidden(layerOf(folder), m[2].str(), m[1].str() == "\""))
      out.push_back(file + ":" + std::to_string(n) + ": " + line);
  }
  return out;
}

TEST(LayersTest, TheCheckerFindsIncludesAgainstTheLayers) {
  struct Case {
    const char* folder;
    const char* text;
    size_t violations;
  };
  const Case cases[] = {
      {"engine", "#include \"engine/core/world.h\"\n#include <bullet/btBulletCollisionCommon.h>\n", 0},
      {"engine", "#include \"engine/core/world.h\"\n#include \"flow/save_data.h\"\n", 1},
      {"engine", "#include <SDL.h>\n", 1},
      {"player", "#include \"elements/level_record.h\"\n#include \"levels/scene_layout.h\"\n", 0},
      {"flow", "  # include \"app/runner.h\"\n#include \"harness/solution_run.h\"\n#include <openssl/evp.h>\n", 3},
      {"player", "#include <mbedtls/aes.h>\n", 1},
      {"harness", "#include \"levels/level_run.h\"\n#include \"app/cli.h\"\n", 1},
      {"app", "#include \"harness/solution_run.h\"\n#include <SDL.h>\n", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(layerViolations("f.cpp", c.folder, c.text).size(), c.violations) << c.folder << ": " << c.text;
}

TEST(LayersTest, EveryFileIncludesOnlyWhatItsLayerMayUse) {
  const fs::path src = fs::path(QT_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src)) << src;
  std::vector<std::string> all;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const fs::path rel = fs::relative(e.path(), src);
    ++files;
    for (std::string& v : layerViolations(rel.string(), rel.begin()->string(), qt_test::fileText(e.path()))) all.push_back(std::move(v));
  }
  EXPECT_GT(files, 100) << "the source tree was not found whole";
  std::string list;
  for (const std::string& v : all) list += v + "\n";
  EXPECT_TRUE(all.empty()) << list;
}

}  // namespace
