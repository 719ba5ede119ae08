// The shipped pictures: every picture that a scene, a prefab, an animation or the menu code
// names is in content/art (a misspelt name draws nothing and is only logged when drawn).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/content/resources.h"
#include "engine/content/scene_file.h"

namespace {
namespace fs = std::filesystem;

// Every picture name of a JSON document: sprites of renderers and images, textures of materials,
// and the sprite lists of fireflies.
void pictureNames(const engine::Json& j, const std::string& file, std::map<std::string, std::string>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if ((it.key() == "sprite" || it.key() == "texture") && it->is_string() && !it->get<std::string>().empty())
        out.emplace(it->get<std::string>(), file);
      if (it.key() == "firflyAnim" && it->is_array())
        for (const engine::Json& name : *it)
          if (name.is_string()) out.emplace(name.get<std::string>(), file);
      pictureNames(*it, file, out);
    }
  } else if (j.is_array()) {
    for (const engine::Json& e : j) pictureNames(e, file, out);
  }
}

}  // namespace

TEST(PicturesTest, EveryPictureThatTheContentNamesIsInContentArt) {
  const fs::path content(QT_CONTENT_DIR);
  std::map<std::string, std::string> names;  // picture -> the first file naming it
  for (const char* folder : {"scenes", "prefabs", "anim"})
    for (const auto& e : fs::directory_iterator(content / folder)) {
      if (e.path().extension() != ".json") continue;
      engine::Json j;
      std::string error;
      const auto text = engine::Resources::readFile(e.path());
      ASSERT_TRUE(text && engine::parseJsonText(*text, j, error)) << e.path() << ": " << error;
      pictureNames(j, std::string(folder) + "/" + e.path().filename().string(), names);
    }
  // Named by the keyboard focus frame of the menus.
  for (const char* corner : {"tl", "tr", "bl", "br"}) names.emplace(std::string("ui_focus_corner_") + corner, "menu_focus.cpp");
  ASSERT_TRUE(names.count("ui_button") && names.count("brick")) << "the menus and the levels name their pictures";
  for (const auto& [name, file] : names)
    EXPECT_TRUE(fs::is_regular_file(content / "art" / (name + ".svg")) || fs::is_regular_file(content / "art" / (name + ".png")))
        << file << ": picture " << name << " is not in content/art";
}
