#pragma once
// Scene and prefab files, and the build list. The format is documented in docs/scenes.md.
//
// A scene file is JSON (comments allowed): {"objects": [node, ...]}. A node describes an object
// (name, tag, layer, active, position, rotation, scale, keepAlive, components, children) or
// places a prefab ("prefab": "star") whose root and children it then overrides by name.
// References in fields are object paths: in a scene from its top-level objects ("Map/Player"),
// in a prefab from the prefab's root ("" or "." is the root, "Foot" a child); "path:Type" picks
// a component type; "prefab:name" is a template for copies.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/json_fields.h"

namespace engine {

class Object;

/// The scenes of the build by build index (content/build.json: {"scenes": ["scenes/logo.json", ...]}).
class BuildList {
public:
  /// Reads the build list; on failure logs the file and the problem and returns false.
  bool load(const std::filesystem::path& file);
  int count() const { return static_cast<int>(scenes_.size()); }
  /// The scene file of a build index, relative to the content folder ("" when out of range).
  std::string scene(int buildIndex) const;
  void add(std::string relativePath) { scenes_.push_back(std::move(relativePath)); }

private:
  std::vector<std::string> scenes_;
};

/// Loads a scene file of another format (a level file, say) into the world; returns false on failure.
using SceneFormat = std::function<bool(const std::filesystem::path& file, int sceneHandle)>;

namespace SceneFiles {
/// Installs the world's scene loader: build index -> file in the build list -> format by extension.
void install(const BuildList& build);
/// Adds a loader for files ending in `extension` (".lvl").
void registerFormat(const std::string& extension, SceneFormat format);
/// Builds every object of a scene file into the world, in the current creation scene.
/// Bad data is reported (file, object path, field) and skipped; returns false only when the file
/// cannot be read or parsed at all.
bool loadFile(const std::filesystem::path& file);
/// Builds the objects of already parsed scene JSON (`where` names it in messages).
bool loadJson(const Json& scene, const std::string& where);
/// Places a prefab of content/prefabs/<name>.json as a new object (under `parent`); null when missing.
Object* instantiatePrefab(const std::string& name, Object* parent = nullptr);
/// A template object of the prefab (inactive, kept alive) for copies; null when missing.
Object* prefabTemplate(const std::string& name);
/// Forgets parsed prefabs (after content changed on disk; tests).
void clearCache();
}  // namespace SceneFiles

/// Parses JSON text with comments allowed; on failure fills `error` with line and column.
bool parseJsonText(const std::string& text, Json& out, std::string& error);

}  // namespace engine
