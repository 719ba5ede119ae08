/*
 * Turns JSON scenes and prefabs into live objects of the world. A Builder walks the nodes, creates
 * objects and components, and only notes down references given as paths; once the whole tree
 * stands, it resolves them, and after that the callers activate the new roots. A placed prefab is
 * applied first and the node that places it second, so the node's entries override the prefab's.
 * Parsed prefabs are cached in the current Context, while prefab templates live as objects under
 * the world's template root and are not activated here.
 */
#include "engine/content/scene_file.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/content/resources.h"
#include "engine/core/context.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

bool parseJsonText(const std::string& text, Json& out, std::string& error) {
  try {
    out = Json::parse(text, nullptr, true, /*ignore_comments=*/true);
    return true;
  } catch (const Json::exception& e) {
    // nlohmann's message reads "[json.exception.parse_error.101] parse error at line 3, column 5: ...";
    // a number too large for a double (1E400) is refused with an out_of_range error instead.
    std::string what = e.what();
    const size_t at = what.find("parse error");
    error = at == std::string::npos ? what : what.substr(at);
    return false;
  }
}

// ---- build list ----

namespace {

// The JSON of a content file, or nullopt with the reason logged: it cannot be read (`what` names
// the kind of file), or where its text is not JSON.
std::optional<Json> readJsonFile(const std::filesystem::path& file, const char* what) {
  std::string why;
  auto text = Resources::readFile(file, &why);
  if (!text) {
    Log::error(file.string() + ": cannot read the " + what + ": " + why);
    return std::nullopt;
  }
  Json j;
  std::string err;
  if (!parseJsonText(*text, j, err)) {
    Log::error(file.string() + ": " + err);
    return std::nullopt;
  }
  return j;
}

}  // namespace

bool BuildList::load(const std::filesystem::path& file) {
  // Cleared before reading, so a failed load leaves an empty list and not the previous one.
  scenes_.clear();
  std::optional<Json> parsed = readJsonFile(file, "build list");
  if (!parsed) return false;
  Json& j = *parsed;
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    Log::error(file.string() + ": expected {\"scenes\": [\"scenes/logo.json\", ...]}");
    return false;
  }
  for (size_t i = 0; i < j["scenes"].size(); ++i) {
    const Json& s = j["scenes"][i];
    if (!s.is_string()) {
      Log::error(file.string() + ": scenes[" + std::to_string(i) + "]: expected a file name");
      // A bad entry keeps its place as an empty name, so the build indices after it do not shift:
      // in ["a.json", 5, "b.json"], b.json stays at index 2.
      scenes_.emplace_back();
    } else {
      scenes_.push_back(s.get<std::string>());
    }
  }
  return true;
}

// An index out of range gives the same empty string as a bad entry; the loader set by install()
// treats both as no scene.
std::string BuildList::scene(int i) const { return i >= 0 && i < count() ? scenes_[i] : std::string(); }

// ---- scene building ----

namespace {

// Shared by the whole process, unlike the prefab cache, which belongs to the current Context. Keys
// include the dot (".json"), because install() looks them up with the path's extension().
std::map<std::string, SceneFormat>& formats() {
  static std::map<std::string, SceneFormat> f;
  return f;
}

struct PrefabCache {
  static constexpr bool kContentCache = true;
  std::unordered_map<std::string, std::shared_ptr<Json>> parsed;  // by prefab name
};
std::unordered_map<std::string, std::shared_ptr<Json>>& prefabCache() { return Context::current().part<PrefabCache>().parsed; }

// Gives the parsed prefab, or null with `problem` filled. Failures are not cached, so a later call
// tries the file again; a cached prefab is returned without looking at the disk, so an edited file
// is noticed only after clearCache().
std::shared_ptr<Json> loadPrefabJson(const std::string& name, std::string& problem) {
  auto& cache = prefabCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto file = Resources::contentFile("prefabs/" + name + ".json");
  if (!file) {
    problem = "no prefab \"" + name + "\" (content/prefabs/" + name + ".json)";
    return nullptr;
  }
  std::string err;
  auto text = Resources::readFile(*file, &err);
  auto j = std::make_shared<Json>();
  if (!text || !parseJsonText(*text, *j, err)) {
    problem = file->string() + ": " + (text ? err : "cannot read: " + err);
    return nullptr;
  }
  if (!j->is_object()) {
    problem = file->string() + ": a prefab is one object node";
    return nullptr;
  }
  cache[name] = j;
  return j;
}

// Where a reference path starts: the top-level objects of the scene file, or a prefab's root.
struct Scope {
  std::string file;
  std::vector<ObjectRef>* sceneRoots = nullptr;
  // When set, findPath() starts here and does not look at sceneRoots.
  ObjectRef prefabRoot;
};

struct PendingRef {
  // Held by value: the scope of a placed prefab is a local of buildNode() and is gone by the time
  // references are resolved.
  Scope scope;
  std::string path;
  // This and `component` point at the field to fill, so that field must stay where it is until
  // resolve() writes through the pointer.
  ObjectRef* object;
  ComponentRefBase* component;
  bool (*accepts)(Component*);
  std::string where;
};

// Each key that buildNode() or apply() reads must be listed here, or apply() reports it as
// unknown.
const std::vector<std::string> kNodeKeys = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                            "keepAlive", "components", "children", "prefab"};

// The string under `key` of an object node, or `fallback` when it is missing or not a string.
std::string stringOr(const Json& node, const char* key, const std::string& fallback) {
  const auto v = node.find(key);
  return v != node.end() && v->is_string() ? v->get<std::string>() : fallback;
}

class Builder {
public:
  explicit Builder(std::string file) : file_(std::move(file)) {}

  void buildScene(const Json& objects) {
    // The scope points at roots_ while it is still being filled; that works because paths are
    // looked up only in resolve(), when the list is complete.
    Scope scope{file_, &roots_, {}};
    for (const Json& node : objects)
      if (Object* o = buildNode(node, nullptr, scope, 0)) roots_.push_back(o->ref());
  }

  Object* buildOne(const Json& node, Object* parent, const Scope& scope) { return buildNode(node, parent, scope, 0); }

  // Call it after the whole tree is built, since a path may name an object that comes later in the
  // file. A "prefab:" reference may build a template on the way, but with a Builder of its own, so
  // refs_ does not change under this loop.
  void resolve() {
    for (PendingRef& r : refs_) resolveOne(r);
  }

  std::vector<ObjectRef> roots_;

private:
  void error(const std::string& where, const std::string& problem) { Log::error(file_ + ": " + where + ": " + problem); }

  Object* buildNode(const Json& node, Object* parent, const Scope& scope, int depth) {
    if (!node.is_object()) {
      error(parent ? parent->path() : "objects", "expected an object node");
      return nullptr;
    }
    // Depth grows by one for each prefab inside a prefab, not for ordinary children. A prefab that
    // places itself once as a child is built at depths 0 to 32, 33 times, and the node at depth 33
    // is refused, which ends the recursion.
    if (depth > 32) {
      error(parent ? parent->path() : "objects", "prefabs nested too deeply (a prefab placing itself?)");
      return nullptr;
    }
    Object* o = nullptr;
    if (auto p = node.find("prefab"); p != node.end()) {
      std::string problem;
      // The type is checked first because get<std::string>() throws on a value that is not a
      // string.
      std::shared_ptr<Json> pj = p->is_string() ? loadPrefabJson(p->get<std::string>(), problem) : nullptr;
      if (!p->is_string()) problem = "\"prefab\" must be a prefab name";
      if (!pj) {
        error((parent ? parent->path() + "/" : "") + stringOr(node, "name", "?"), problem);
      } else {
        // Paths written in the prefab's own file start at the prefab's root; paths in the node
        // that places it keep the outer scope.
        Scope inner{"prefab " + p->get<std::string>(), nullptr, {}};
        Object& created = world().createObject(stringOr(*pj, "name", p->get<std::string>()), parent);
        // Set before apply(), because each reference noted there takes a copy of the scope.
        inner.prefabRoot = created.ref();
        apply(created, *pj, inner, depth + 1);
        o = &created;
      }
    }
    // Also reached when the prefab could not be loaded: a plain object takes its place, so the
    // node's own entries and children are still built.
    if (!o) o = &world().createObject(stringOr(node, "name", "Object"), parent);
    // For a placed prefab this is the second pass, which lays the node's overrides over what the
    // prefab set.
    apply(*o, node, scope, depth);
    return o;
  }

  // Applies a node to an object that exists: its own entries, its components (overriding the
  // first component of a type that the object already has) and its children (merged by name).
  void apply(Object& o, const Json& node, const Scope& scope, int depth) {
    for (auto it = node.begin(); it != node.end(); ++it)
      if (std::find(kNodeKeys.begin(), kNodeKeys.end(), it.key()) == kNodeKeys.end())
        error(o.path(), "unknown entry \"" + it.key() + "\"");
    if (auto v = node.find("name"); v != node.end() && v->is_string()) o.name = v->get<std::string>();
    if (auto v = node.find("tag"); v != node.end()) {
      if (v->is_string()) o.tag = v->get<std::string>();
      else error(o.path(), "tag: expected a string");
    }
    if (auto v = node.find("layer"); v != node.end()) {
      // Stays -1 when the value is neither a string nor an integer, so the range check below
      // reports that case too.
      int layer = -1;
      if (v->is_string()) layer = Layers::fromName(v->get<std::string>());
      else if (v->is_number_integer()) layer = v->get<int>();
      if (layer < 0 || layer > 31) error(o.path(), "layer: unknown layer " + v->dump());
      else o.layer = layer;
    }
    readVec(o, node, "position", o.transform.localPosition);
    // The angles go into a separate variable, so a missing or malformed entry leaves the rotation
    // the object already has.
    Vec3 euler;
    if (readVec(o, node, "rotation", euler)) o.transform.localRotation = quatFromEuler(euler);
    if (auto v = node.find("scale"); v != node.end() && v->is_number()) o.transform.localScale = Vec3(v->get<float>());
    else readVec(o, node, "scale", o.transform.localScale);
    if (auto v = node.find("active"); v != node.end()) {
      if (v->is_boolean()) o.setActive(v->get<bool>());
      else error(o.path(), "active: expected true or false");
    }
    // Only true has an effect: a node with false does not undo a true from the prefab it places.
    if (auto v = node.find("keepAlive"); v != node.end() && v->is_boolean() && v->get<bool>()) world().keepAlive(o);

    if (auto comps = node.find("components"); comps != node.end()) {
      if (!comps->is_array()) error(o.path(), "components: expected a list");
      else
        for (const Json& c : *comps) applyComponent(o, c, scope);
    }
    if (auto kids = node.find("children"); kids != node.end()) {
      if (!kids->is_array()) {
        error(o.path(), "children: expected a list");
        return;
      }
      for (const Json& k : *kids) {
        Object* existing = nullptr;
        // A child is matched by name only if it places no prefab itself. This lets a scene node
        // change a child inside the prefab it places; it also means that a second plain node with
        // the same name in one list is applied to the first one's object. Nodes without a name
        // always make a new object.
        if (k.is_object() && !k.contains("prefab"))
          if (auto n = k.find("name"); n != k.end() && n->is_string())
            for (Object* c : o.children())
              if (c->name == n->get<std::string>()) existing = c;
        if (existing) apply(*existing, k, scope, depth);
        else buildNode(k, &o, scope, depth);
      }
    }
  }

  bool readVec(Object& o, const Json& node, const char* key, Vec3& out) {
    auto v = node.find(key);
    if (v == node.end()) return false;
    // Checked in full before anything is written, so `out` is untouched on an error.
    if (!v->is_array() || v->size() < 2 || v->size() > 3 ||
        !std::all_of(v->begin(), v->end(), [](const Json& e) { return e.is_number(); })) {
      error(o.path(), std::string(key) + ": expected [x, y, z]");
      return false;
    }
    out.x = (*v)[0].get<float>();
    out.y = (*v)[1].get<float>();
    // With two numbers z keeps its value: position [3, 4] over a prefab's [0, 0, 5] gives (3, 4,
    // 5).
    if (v->size() == 3) out.z = (*v)[2].get<float>();
    return true;
  }

  void applyComponent(Object& o, const Json& c, const Scope& scope) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      error(o.path(), "components: each entry needs a \"type\"");
      return;
    }
    const std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = Registry::instance().find(typeName);
    if (!type) {
      error(o.path(), "unknown component type \"" + typeName + "\"");
      return;
    }
    Component* comp = nullptr;
    const auto add = c.find("add");
    if (add != c.end() && !add->is_boolean()) error(o.path(), typeName + ": add: expected true or false");
    // Without "add": true the entry changes the first component of exactly this type: an
    // AudioSource entry with volume 0.5 adjusts the prefab's AudioSource. With "add": true the
    // object gets another one. The rule also holds within one list, so two entries of a type
    // without "add" end up on one component.
    if (add == c.end() || !add->is_boolean() || !add->get<bool>())
      for (auto& existing : o.components())
        if (&existing->type() == type) {
          comp = existing.get();
          break;
        }
    if (!comp) comp = o.addComponent(*type);
    if (auto e = c.find("enabled"); e != c.end() && e->is_boolean()) comp->setEnabled(e->get<bool>());
    const std::string where = o.path() + ": " + typeName;
    FieldReadContext ctx;
    // The file name is added here by hand, whereas error() puts it in front itself; `where`
    // therefore leaves it out.
    ctx.where = file_ + ": " + where;
    ctx.error = [&](const std::string& f, const std::string& problem) { error(where + "." + f, problem); };
    // The target may not exist yet, so the reference is only queued. The lambdas capture locals by
    // reference and are meant for use during this call alone.
    ctx.pathRef = [&](const std::string& path, ObjectRef* obj, ComponentRefBase* cr, bool (*accepts)(Component*),
                      const std::string& f) { refs_.push_back({scope, path, obj, cr, accepts, where + "." + f}); };
    JsonFieldReader reader(c, ctx);
    comp->visitFields(reader);
    reader.finish({"type", "enabled", "add"});
  }

  // Within a prefab, an empty path or "." is the root, and the root's own name is not part of the
  // path. In a scene the first part names a top-level object: "Canvas/Panel/Title" looks for the
  // root "Canvas" and then its child "Panel/Title". When several roots share the name, each is
  // tried until one has the child.
  Object* findPath(const Scope& s, const std::string& path) {
    if (s.prefabRoot) {
      Object* root = s.prefabRoot.get();
      if (!root) return nullptr;
      if (path.empty() || path == ".") return root;
      return root->findChild(path);
    }
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (ObjectRef& r : *s.sceneRoots)
      if (Object* o = r.get(); o && o->name == head) {
        if (slash == std::string::npos) return o;
        if (Object* c = o->findChild(path.substr(slash + 1))) return c;
      }
    return nullptr;
  }

  void resolveOne(PendingRef& r) {
    std::string path = r.path, typeName;
    // Must come before the split at the colon, which would read "prefab:Enemy" as a component
    // Enemy on an object called "prefab".
    if (path.rfind("prefab:", 0) == 0) {
      Object* t = SceneFiles::prefabTemplate(path.substr(7));
      if (!t) error(r.where, "no prefab \"" + path.substr(7) + "\"");
      else if (r.object) *r.object = t->ref();
      else if (r.component) {
        Component* found = nullptr;
        for (auto& c : t->components())
          if (r.accepts(c.get())) found = c.get();
        r.component->setBase(found);
      }
      return;
    }
    // "Canvas/Panel:AudioSource" splits into the path "Canvas/Panel" and the type name
    // "AudioSource". The last colon is used, so earlier ones stay in the path. For an object field
    // the type name is dropped.
    if (const size_t colon = path.rfind(':'); colon != std::string::npos) {
      typeName = path.substr(colon + 1);
      path = path.substr(0, colon);
    }
    Object* o = findPath(r.scope, path);
    if (!o) {
      error(r.where, "no object \"" + r.path + "\"" + (r.scope.prefabRoot ? " in " + r.scope.file : ""));
      return;
    }
    if (r.object) {
      *r.object = o->ref();
      return;
    }
    // Takes the first component that the field accepts and, if a type was named, whose type has
    // exactly that name.
    for (auto& c : o->components()) {
      if (!typeName.empty() && c->type().name != typeName) continue;
      if (r.accepts(c.get())) {
        r.component->setBase(c.get());
        return;
      }
    }
    error(r.where, "object \"" + path + "\" has no component of the field's type" +
                       (typeName.empty() ? std::string() : " named " + typeName));
  }

  std::string file_;
  std::vector<PendingRef> refs_;
};

}  // namespace

// Registering an extension again replaces its earlier format.
void SceneFiles::registerFormat(const std::string& extension, SceneFormat format) { formats()[extension] = std::move(format); }

void SceneFiles::install(const BuildList& build) {
  World& w = world();
  w.setSceneCount(build.count());
  // The loader holds its own copy of the build list, so the caller's may go away; changes to that
  // one take effect only after another install().
  w.setSceneLoader([build](int index, int handle) {
    const std::string rel = build.scene(index);
    if (rel.empty()) {
      Log::error("scene load: the build list has no scene at build index " + std::to_string(index));
      return false;
    }
    auto file = Resources::contentFile(rel);
    if (!file) {
      Log::error("scene load: missing scene file " + (Resources::contentRoot() / rel).string() + " (build index " +
                 std::to_string(index) + ")");
      return false;
    }
    // A registered format comes first, even for ".json"; files with no format of their own are
    // read as JSON scenes.
    auto f = formats().find(file->extension().string());
    if (f != formats().end()) return f->second(*file, handle);
    return loadFile(*file);
  });
}

bool SceneFiles::loadFile(const std::filesystem::path& file) {
  const std::optional<Json> j = readJsonFile(file, "scene file");
  return j && loadJson(*j, file.string());
}

bool SceneFiles::loadJson(const Json& scene, const std::string& where) {
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
    Log::error(where + ": expected {\"objects\": [...]}");
    return false;
  }
  // An unknown entry is only logged, and the scene still loads.
  for (auto it = scene.begin(); it != scene.end(); ++it)
    if (it.key() != "objects" && it.key() != "name") Log::error(where + ": unknown entry \"" + it.key() + "\"");
  World& w = world();
  w.beginBuild();
  Builder b(where);
  b.buildScene(scene["objects"]);
  // References are filled before the first root is activated, so code that runs on activation
  // already finds them set.
  b.resolve();
  w.endBuild();
  for (ObjectRef& r : b.roots_)
    if (Object* o = r.get()) w.activateNew(*o);
  return true;
}

Object* SceneFiles::instantiatePrefab(const std::string& name, Object* parent) {
  std::string problem;
  // Checked up front because buildNode() would put a plain object in place of a prefab that does
  // not load, while callers here get null. The build below then takes the JSON from the cache.
  if (!loadPrefabJson(name, problem)) {
    Log::once(Log::Level::Error, problem);
    return nullptr;
  }
  World& w = world();
  w.beginBuild();
  Builder b("prefab " + name);
  Json node = {{"prefab", name}};
  // This outer scope is never searched: the node holds nothing but "prefab", and the prefab's own
  // references use the scope made in buildNode().
  Object* o = b.buildOne(node, parent, Scope{"prefab " + name, &b.roots_, {}});
  b.resolve();
  w.endBuild();
  if (o) w.activateNew(*o);
  return o;
}

// Returns the one shared template of a prefab, built on first request. Each sits under a holder
// named "prefab:" plus the prefab's name, since the template object itself may bear another name
// from its file.
Object* SceneFiles::prefabTemplate(const std::string& name) {
  World& w = world();
  Object& store = w.templateRoot();
  for (Object* t : store.children())
    if (t->name == "prefab:" + name) return t->children().empty() ? nullptr : t->children().front();
  std::string problem;
  if (!loadPrefabJson(name, problem)) {
    Log::once(Log::Level::Error, problem);
    return nullptr;
  }
  // The holder and its child exist before resolve() runs, so a prefab that refers to itself by
  // "prefab:" finds this template in the loop above and does not build another without end.
  Object& holder = w.createObject("prefab:" + name, &store);
  w.beginBuild();
  Builder b("prefab " + name);
  Object* o = b.buildOne(Json{{"prefab", name}}, &holder, Scope{"prefab " + name, &b.roots_, {}});
  b.resolve();
  w.endBuild();
  return o;
}

// Forgets parsed JSON only; templates already built stay under the template root and are still
// returned by prefabTemplate().
void SceneFiles::clearCache() { prefabCache().clear(); }

}  // namespace engine
