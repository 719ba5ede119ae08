// The level builder writes component entries by field name; each name must be one that the
// component's visitFields reads, or the field is lost when the scene loads. Checked on the
// scene of every shipped level and of the test levels, without loading them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/runner.h"
#include "engine/core/world.h"
#include "engine/reflect/reflect.h"
#include "levels/level_builder.h"
#include "levels/level_file.h"
#include "levels/scene_layout.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

// The names of a component's own fields (nested records and list elements left out).
class FieldNames final : public engine::FieldVisitor {
public:
  std::set<std::string> names;

  void visit(const char* n, bool&) override { add(n); }
  void visit(const char* n, int&) override { add(n); }
  void visit(const char* n, float&) override { add(n); }
  void visit(const char* n, std::string&) override { add(n); }
  void visit(const char* n, engine::Vec2&) override { add(n); }
  void visit(const char* n, engine::Vec3&) override { add(n); }
  void visit(const char* n, engine::Vec4&) override { add(n); }
  void visit(const char* n, engine::ObjectRef&) override { add(n); }
  void visitComponent(const char* n, engine::ComponentRefBase&, bool (*)(engine::Component*), const char*) override { add(n); }
  void visitEnum(const char* n, int&, std::span<const char* const>) override { add(n); }
  size_t beginList(const char* n, size_t size, bool) override {
    add(n);
    ++depth_;
    return size;
  }
  void endList() override { --depth_; }
  bool beginRecord(const char* n) override {
    add(n);
    ++depth_;
    return true;
  }
  void endRecord() override { --depth_; }

private:
  void add(const char* n) {
    if (depth_ == 0 && n) names.insert(n);
  }
  int depth_ = 0;
};

// Every key of every component entry under `node` that neither its type nor the scene reader
// (the entry's own keys: type, enabled, add) reads, as "<file>: <type>.<key>".
void unknownFields(const Json& node, const std::string& file, std::vector<std::string>& out) {
  static const std::set<std::string> kEntryKeys = {"type", "enabled", "add"};
  if (node.is_array()) {
    for (const Json& e : node) unknownFields(e, file, out);
    return;
  }
  if (!node.is_object()) return;
  if (auto components = node.find("components"); components != node.end() && components->is_array())
    for (const Json& c : *components) {
      const std::string type = c.value("type", "");
      const engine::TypeInfo* info = engine::Registry::instance().find(type);
      if (!info) {
        out.push_back(file + ": no component type \"" + type + "\"");
        continue;
      }
      std::unique_ptr<engine::Component> instance = info->create();
      FieldNames names;
      instance->visitFields(names);
      for (auto it = c.begin(); it != c.end(); ++it)
        if (!kEntryKeys.count(it.key()) && !names.names.count(it.key())) out.push_back(file + ": " + type + "." + it.key());
    }
  for (const char* key : {"children", "objects"})
    if (auto list = node.find(key); list != node.end()) unknownFields(*list, file, out);
}

TEST(SceneFieldsTest, EveryFieldTheBuilderWritesIsOneItsComponentReads) {
  app::registerAllTypes();
  std::vector<fs::path> files;
  for (int n = 1; n <= game::layout::kLevelCount; ++n) files.push_back(fs::path(QT_CONTENT_DIR) / game::layout::levelFileName(n));
  for (const auto& e : fs::directory_iterator(fs::path(QT_TEST_DATA_DIR) / "levels"))
    if (e.path().extension() == ".lvl") files.push_back(e.path());
  std::vector<std::string> unknown;
  int built = 0;
  for (const fs::path& file : files) {
    const game::LevelParse parsed = game::loadLevelFile(file);
    if (!parsed.ok()) continue;  // the broken test levels
    ++built;
    unknownFields(game::levelSceneJson(parsed.level), file.filename().string(), unknown);
  }
  EXPECT_GE(built, game::layout::kLevelCount);
  std::string list;
  for (const std::string& u : unknown) list += u + "\n";
  EXPECT_TRUE(unknown.empty()) << list;
}

}  // namespace
