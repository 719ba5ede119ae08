#pragma once
// The world: every object, the loaded scenes, the frame loop, lookups, delayed calls and routines.
//
// One frame, in this fixed order (the front end and the headless runner share it):
//   1. the clock advances            6. update of every enabled component, in creation order
//   2. pending scene loads           7. delayed calls and routines that are due
//   3. systems: Input                8. systems: Animation (and their events)
//   4. systems: Pointer (UI events)  9. systems: Tween (and completion steps)
//   5. start of new components      10. systems: Physics (trigger enter, stay, leave)
//                                   11. destruction of the objects marked for it
// Drawing (front end only) follows the frame.
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

namespace engine {

/// A per-world service stepped in one phase of the frame (input, UI events, animation, ...).
class System {
public:
  enum class Phase { Input, Pointer, Animation, Tween, Physics, Count };
  virtual ~System() = default;
  virtual void step() = 0;
};

/// Loads the scene with a build index into the world under `sceneHandle`; returns false (and
/// logs why) when the scene cannot be loaded. Installed by the content module.
using SceneLoader = std::function<bool(int buildIndex, int sceneHandle)>;

struct LoadedScene {
  int handle = 0;
  int buildIndex = -1;
};

class World {
public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world of this run; exactly one exists at a time.
  static World& current() {
    World* w = Context::current().world_;
    assert(w && "World::current(): no world exists; create an engine::World first");
    return *w;
  }
  static bool exists() { return Context::current().world_ != nullptr; }

  // Objects
  /// Creates an active root object in the active scene (or under `parent`).
  Object& createObject(std::string name, Object* parent = nullptr);
  /// Marks an object, with its children, for destruction at the end of the frame.
  void destroy(Object& object);
  /// Destroys after `delay` seconds of scaled game time.
  void destroy(Object& object, float delay);
  void destroy(Component& component);
  /// Keeps a root object (and so its children) alive across replacing scene loads.
  void keepAlive(Object& object);
  /// Copies a template with all its children and components; references that point inside the
  /// copied hierarchy point to the copies. The copy is a root unless `parent` is given.
  Object& instantiate(const Object& original, Object* parent = nullptr);
  Object& instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr);

  // Lookup (active objects only, templates never)
  Object* findWithTag(std::string_view tag) const;
  std::vector<Object*> findAllWithTag(std::string_view tag) const;
  /// The first active object with that name, or a '/'-path from a root.
  Object* find(std::string_view nameOrPath) const;
  template <class T>
  T* findObjectOfType() const;
  template <class T>
  std::vector<T*> findObjectsOfType() const;
  /// Every root object of the loaded scenes, in creation order (templates excluded).
  std::vector<Object*> roots() const;

  // Scenes
  void setSceneLoader(SceneLoader loader) { loader_ = std::move(loader); }
  /// The loader set last (empty when none is).
  const SceneLoader& sceneLoader() const { return loader_; }
  /// Requests a load at the start of the next frame, in the order requested. A replacing load
  /// destroys every object not kept alive and makes the scene the active one.
  void loadScene(int buildIndex, bool additive = false);
  /// Destroys the objects of every loaded scene with this build index, at the next frame.
  void unloadScene(int buildIndex);
  /// Loads at once, outside the frame (for tools and tests); returns false when it failed.
  bool loadSceneNow(int buildIndex, bool additive = false);
  int activeSceneBuildIndex() const { return activeBuildIndex_; }
  int activeSceneHandle() const { return activeHandle_; }
  const std::vector<LoadedScene>& loadedScenes() const { return scenes_; }
  int sceneCount() const { return sceneCount_; }
  void setSceneCount(int n) { sceneCount_ = n; }
  /// Where objects created from now on belong (a loader sets it while it builds a scene).
  void setCreationScene(int handle) { creationScene_ = handle; }
  /// Marks an object as a template: inactive, kept alive, never found by lookups.
  Object& templateRoot();

  // Systems
  /// The system of type T, created on first use and stepped in T::kPhase.
  template <class T>
  T& system();
  template <class T>
  T* findSystem() const;

  // The frame
  /// Runs one whole frame (steps 1 to 11 above).
  void step();
  /// While building (scene loads, copies), new components wait for `activateNew` before they
  /// are awoken, so that all their fields are set first. Nests.
  void beginBuild() { ++building_; }
  void endBuild() { --building_; }
  /// Awakens and enables the components of objects just built (used by scene loaders).
  void activateNew(Object& root);

  /// A number that changes whenever the hierarchy does: an object made, parented, activated,
  /// deactivated or marked for destruction, a component added or marked. Caches of what the
  /// hierarchy holds (the UI layout) compare it to know when to look again.
  uint64_t structureVersion() const { return structureVersion_; }
  void structureChanged() { ++structureVersion_; }
  /// Told by a component whose enabled flag changed, whether or not it went live.
  void enabledChanged() { ++liveChanges_; }
  /// A number that changes whenever a component is enabled or disabled, or goes live or not.
  uint64_t liveChanges() const { return liveChanges_; }

  /// Counts of live objects and components (tests, reports).
  size_t objectCount() const;
  size_t componentCount() const;

  // Used by handles and components.
  /// The number this world's handles carry (no two worlds of a process share one).
  uint32_t serial() const { return serial_; }
  Object* resolveObject(SlotId id) const;
  Component* resolveComponent(SlotId id) const;
  void scheduleInvoke(Component& c, std::string_view op, float delay, float interval, const Arg& arg);
  void cancelInvokes(const Component& c, std::string_view op, bool all);
  bool hasInvoke(const Component& c, std::string_view op) const;
  int addRoutine(Component& c, Routine::Handle h);
  void removeRoutines(const Component* c, int id, bool all);

private:
  friend class Object;
  friend class Component;
  struct ObjectSlot {
    std::unique_ptr<Object> object;
    uint32_t generation = 1;
  };
  struct ComponentSlot {
    Component* component = nullptr;
    uint32_t generation = 1;
  };
  struct Invoke {
    ComponentRefBase target;
    std::string op;
    Arg arg;
    double due;
    float interval;  // < 0: once
    bool cancelled = false;
  };
  struct RoutineEntry {
    ComponentRefBase owner;
    Routine::Handle handle;
    int id;
    int64_t lastFrame;  // a routine resumes at most once per frame
    bool dead = false;
  };
  struct PendingLoad {
    int buildIndex;
    bool additive;
    bool unload;
  };
  struct TimedDestroy {
    ObjectRef target;
    double due;
  };

  SlotId addObjectSlot(std::unique_ptr<Object> o);
  SlotId addComponentSlot(Component* c);
  void registerComponent(Component& c);
  void componentBecameLive(Component& c, bool live);
  void runStartQueue();
  void runUpdates();
  void runInvokesAndRoutines();
  void resumeRoutine(size_t i);
  void applyPendingLoads();
  bool doLoad(int buildIndex, bool additive);
  void destroyScene(int handle);
  void sweep();
  void destroyNow(Object& o);
  void destroyComponentNow(Component& c);
  void flushGraveyard();
  void cleanupRoutines();
  template <class F>
  void guarded(Component& c, const char* step, F&& f);

  uint32_t serial_;  // this world's number, carried by its handles
  std::vector<ObjectSlot> objects_;
  std::vector<uint32_t> freeObjects_;
  std::vector<ComponentSlot> components_;
  std::vector<uint32_t> freeComponents_;
  std::vector<Component*> updateList_;  // creation order; null entries are compacted in sweep
  std::vector<Component*> startQueue_;
  std::vector<Invoke> invokes_;
  std::vector<RoutineEntry> routines_;
  int nextRoutineId_ = 1;
  std::vector<PendingLoad> pendingLoads_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<ObjectRef> destroyQueue_;
  std::vector<ComponentRefBase> componentDestroyQueue_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::vector<LoadedScene> scenes_;
  int nextSceneHandle_ = 1;
  int activeHandle_ = 0;
  int activeBuildIndex_ = -1;
  int creationScene_ = 0;
  int sceneCount_ = 0;
  int building_ = 0;
  uint64_t structureVersion_ = 0;
  uint64_t liveChanges_ = 0;  // components that went live or not, or were enabled or disabled
  uint64_t startLookStructure_ = ~0ull, startLookLive_ = ~0ull;  // as they were at the last look
  SceneLoader loader_;
  ObjectRef templateRoot_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<System*> systemsByType_;  // by systemTypeId<T>(); null where none was made
  template <class T>
  [[gnu::noinline]] T& makeSystem();
  std::vector<System*> phases_[static_cast<int>(System::Phase::Count)];
};

/// A small number per system class, the same in every world of the process: systems are looked
/// up many times a frame (every input read), so they are found by index, not by a hashed type name.
std::size_t newSystemTypeId();
template <class T>
std::size_t systemTypeId() {
  static const std::size_t id = newSystemTypeId();
  return id;
}

/// Shorthand for World::current().
inline World& world() { return World::current(); }

template <class T>
T* World::findObjectOfType() const {
  for (const ObjectSlot& s : objects_)
    if (s.object && s.object->activeInHierarchy() && !s.object->isDestroyed())
      if (T* t = s.object->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> World::findObjectsOfType() const {
  std::vector<T*> r;
  for (const ObjectSlot& s : objects_)
    if (s.object && s.object->activeInHierarchy() && !s.object->isDestroyed())
      for (T* t : s.object->getComponents<T>()) r.push_back(t);
  return r;
}

template <class T>
T& World::system() {
  // The look-up is inlined where it is made (every input read makes one); making the system
  // happens once per world.
  const std::size_t id = systemTypeId<T>();
  if (id < systemsByType_.size()) [[likely]]
    if (System* s = systemsByType_[id]) [[likely]]
      return static_cast<T&>(*s);
  return makeSystem<T>();
}

template <class T>
T& World::makeSystem() {
  const std::size_t id = systemTypeId<T>();
  auto s = std::make_unique<T>();
  T& ref = *s;
  if (id >= systemsByType_.size()) systemsByType_.resize(id + 1, nullptr);
  systemsByType_[id] = s.get();
  phases_[static_cast<int>(T::kPhase)].push_back(s.get());
  systems_.push_back(std::move(s));
  return ref;
}

template <class T>
T* World::findSystem() const {
  const std::size_t id = systemTypeId<T>();
  return id < systemsByType_.size() ? static_cast<T*>(systemsByType_[id]) : nullptr;
}

}  // namespace engine
