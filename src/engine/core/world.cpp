/*
 * Owns the objects in numbered slots, hands out handles that go stale when a slot is freed, and
 * runs the frame. step() applies scene loads, then runs systems, starts, updates, delayed calls
 * and routines, and ends with sweep(). destroy() marks and queues; destroyNow() runs the
 * callbacks, frees the slots and moves the memory to a graveyard, which flushGraveyard() empties
 * once the work lists have dropped their raw pointers. componentBecameLive() is the gate for
 * awake(), onEnable() and onDisable().
 */
#include "engine/core/world.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <exception>
#include <unordered_map>

#include "engine/core/context.h"
#include "engine/core/log.h"
#include "engine/reflect/json_fields.h"

namespace engine {

namespace {
// Every world of the process gets its own number, which its handles carry; it is not part of
// the context, so that a handle kept from a world of an earlier session is not mistaken for one
// of a later world either.
uint32_t newWorldSerial() {
  static std::atomic<uint32_t> next{1};
  return next++;
}
}  // namespace

World::World() : serial_(newWorldSerial()) {
  Context& context = Context::current();
  assert(!context.world_ && "World(): only one world may exist at a time; destroy the previous one first");
  context.world_ = this;
  Time::reset();
  // Slot 0 stays empty in both tables, so index 0 can mean an empty handle.
  objects_.resize(1);
  components_.resize(1);
}

World::~World() {
  // Objects go first, while the systems and context.world_ are still in place for their callbacks.
  // The template root needs its own call because roots() leaves it out.
  for (Object* r : roots()) destroyNow(*r);
  if (Object* t = templateRoot_.get()) destroyNow(*t);
  flushGraveyard();
  for (RoutineEntry& r : routines_) r.handle.destroy();
  routines_.clear();
  systems_.clear();
  Context& context = Context::current();
  if (context.world_ == this) context.world_ = nullptr;
}

std::size_t newSystemTypeId() {
  static std::atomic<std::size_t> next{0};
  return next++;
}


template <class F>
void World::guarded(Component& c, const char* step, F&& f) {
  // A std::exception ends in the log, so the caller's loop goes on with the next component; other
  // exception types pass through.
  try {
    f();
  } catch (const std::exception& e) {
    Log::once(Log::Level::Error, c.type().name + "." + step + " on " + c.object().path() + " threw: " + e.what());
  }
}

// ---- slots ----

SlotId World::addObjectSlot(std::unique_ptr<Object> o) {
  uint32_t index;
  if (!freeObjects_.empty()) {
    index = freeObjects_.back();
    freeObjects_.pop_back();
  } else {
    index = static_cast<uint32_t>(objects_.size());
    objects_.emplace_back();
  }
  ObjectSlot& s = objects_[index];
  // A reused slot had its generation raised when it was freed. If slot 5 was freed at generation
  // 2, its next object gets {5, 3}, and an old handle {5, 2} no longer resolves.
  const SlotId id{index, s.generation, serial_};
  o->id_ = id;
  s.object = std::move(o);
  return id;
}

SlotId World::addComponentSlot(Component* c) {
  uint32_t index;
  if (!freeComponents_.empty()) {
    index = freeComponents_.back();
    freeComponents_.pop_back();
  } else {
    index = static_cast<uint32_t>(components_.size());
    components_.emplace_back();
  }
  ComponentSlot& s = components_[index];
  s.component = c;
  return SlotId{index, s.generation, serial_};
}

Object* World::resolveObject(SlotId id) const {
  // The serial rejects handles of another World, whose index and generation could match by chance.
  // An object that destroy() has merely marked still resolves until destroyNow() raises the
  // generation.
  if (id.index == 0 || id.world != serial_ || id.index >= objects_.size()) return nullptr;
  const ObjectSlot& s = objects_[id.index];
  return s.generation == id.generation ? s.object.get() : nullptr;
}

Component* World::resolveComponent(SlotId id) const {
  if (id.index == 0 || id.world != serial_ || id.index >= components_.size()) return nullptr;
  const ComponentSlot& s = components_[id.index];
  return s.generation == id.generation ? s.component : nullptr;
}

size_t World::objectCount() const {
  return std::count_if(objects_.begin(), objects_.end(), [](const ObjectSlot& s) { return s.object != nullptr; });
}

size_t World::componentCount() const {
  return std::count_if(components_.begin(), components_.end(), [](const ComponentSlot& s) { return s.component != nullptr; });
}

// ---- objects ----

Object& World::createObject(std::string name, Object* parent) {
  auto owned = std::unique_ptr<Object>(new Object(std::move(name)));
  // The object lives on the heap, so this reference holds after the move and when objects_ grows.
  Object& o = *owned;
  addObjectSlot(std::move(owned));
  // creationScene_ is non-zero while a scene loader runs, so what the loader creates belongs to
  // the scene being loaded.
  o.scene_ = creationScene_ ? creationScene_ : activeHandle_;
  if (parent) {
    o.parent_ = parent;
    parent->children_.push_back(&o);
  }
  o.activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
  structureChanged();
  return o;
}

void World::registerComponent(Component& c) {
  structureChanged();
  c.id_ = addComponentSlot(&c);
  updateList_.push_back(&c);
  // start() is left to runStartQueue(), whereas awake() and onEnable() may run before this method
  // returns.
  startQueue_.push_back(&c);
  c.inStartQueue_ = true;
  if (building_ == 0 && c.owner_->activeInHierarchy_) componentBecameLive(c, true);
}

void World::componentBecameLive(Component& c, bool live) {
  // Raised on each call, even one that changes nothing, so that runStartQueue() looks at its
  // waiting components again.
  ++liveChanges_;
  if (live) {
    if (!c.owner_->activeInHierarchy_ || c.destroyMarked_) return;
    if (!c.awoken_) {
      // Set before the call, so a nested call from inside awake() cannot run it a second time. A
      // disabled component is awoken too; it just gets no onEnable().
      c.awoken_ = true;
      guarded(c, "awake", [&] { c.awake(); });
    }
    // Tested afresh because awake() may have disabled or destroyed the component or deactivated
    // its object. live_ pairs the callbacks: onDisable() runs just for a component whose
    // onEnable() was due.
    if (c.enabled_ && !c.live_ && c.owner_->activeInHierarchy_ && !c.destroyMarked_) {
      c.live_ = true;
      guarded(c, "onEnable", [&] { c.onEnable(); });
    }
  } else if (c.live_) {
    c.live_ = false;
    guarded(c, "onDisable", [&] { c.onDisable(); });
  }
}

void World::activateNew(Object& root) {
  // Objects and components are gathered as handles first, since an awake() may destroy later ones
  // or add new ones. Components added during this pass go live through registerComponent()
  // instead.
  std::vector<ObjectRef> all;
  root.forEachInHierarchy(false, [&](Object& o) {
    all.push_back(o.ref());
    return true;
  });
  for (ObjectRef& r : all) {
    Object* o = r.get();
    if (!o || !o->activeInHierarchy_) continue;
    std::vector<ComponentRefBase> comps;
    for (auto& c : o->components_) {
      ComponentRefBase ref;
      ref.setBase(c.get());
      comps.push_back(ref);
    }
    for (auto& cr : comps)
      if (Component* c = cr.getBase()) componentBecameLive(*c, true);
  }
}

void World::destroy(Object& object) {
  if (object.destroyMarked_) return;
  // The whole subtree is marked at once, so lookups pass it over from now on. Callbacks and
  // freeing wait for sweep(), and queueing the top object is enough because destroyNow() collects
  // its descendants.
  object.forEachInHierarchy(true, [](Object& o) {
    o.destroyMarked_ = true;
    return true;
  });
  object.destroyMarked_ = true;
  destroyQueue_.push_back(object.ref());
  structureChanged();
}

void World::destroy(Object& object, float delay) {
  // Measured in scaled game time, so the wait stands still while the time scale is 0.
  // runInvokesAndRoutines() does the check.
  timedDestroys_.push_back({object.ref(), Time::time() + delay});
}

void World::destroy(Component& c) {
  if (c.destroyMarked_) return;
  c.destroyMarked_ = true;
  structureChanged();
  ComponentRefBase r;
  r.setBase(&c);
  componentDestroyQueue_.push_back(r);
}

// The flag goes on the root because scene loads look at roots.
void World::keepAlive(Object& object) { object.root().keepAlive_ = true; }

Object& World::templateRoot() {
  if (Object* t = templateRoot_.get()) return *t;
  Object& t = createObject("__templates");
  // Being an inactive template keeps the objects below it inactive, so their components are not
  // awoken. roots() skips it, which also keeps it out of scene unloading.
  t.isTemplate_ = true;
  t.keepAlive_ = true;
  t.activeSelf_ = false;
  t.activeInHierarchy_ = false;
  templateRoot_ = t.ref();
  return t;
}

Object& World::instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
  Object& copy = instantiate(original, parent);
  // A world pose, converted to local values against the new parent. awake() and onEnable() have
  // already run inside the inner call.
  copy.transform.setPosition(position);
  copy.transform.setRotation(rotation);
  return copy;
}

Object& World::instantiate(const Object& original, Object* parent) {
  // Packs the index into the high half and the generation into the low half: index 5, generation 2
  // gives 5 * 2^32 + 2 = 21474836482.
  auto key = [](SlotId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; };
  std::unordered_map<uint64_t, SlotId> objMap, compMap;
  std::vector<std::pair<const Component*, Component*>> pairs;
  // While building, registerComponent() holds the callbacks back, so awake() first runs in
  // activateNew(), with the fields already copied.
  beginBuild();
  std::function<Object&(const Object&, Object*)> clone = [&](const Object& src, Object* p) -> Object& {
    Object& dst = createObject(src.name, p);
    dst.tag = src.tag;
    dst.layer = src.layer;
    dst.activeSelf_ = src.activeSelf_;
    // Worked out from the copy's own flag and new parent, not taken from the source: a template is
    // inactive through its root, but its copy may be active.
    dst.activeInHierarchy_ = src.activeSelf_ && (p ? p->activeInHierarchy_ : true);
    dst.transform.localPosition = src.transform.localPosition;
    dst.transform.localRotation = src.transform.localRotation;
    dst.transform.localScale = src.transform.localScale;
    objMap[key(src.id_)] = dst.id_;
    for (auto& c : src.components_) {
      if (c->destroyMarked_) continue;
      Component* n = dst.addComponent(*c->type_);
      n->enabled_ = c->enabled_;
      compMap[key(c->id_)] = n->id_;
      pairs.emplace_back(c.get(), n);
    }
    for (Object* k : src.children_)
      if (!k->destroyMarked_) clone(*k, &dst);
    return dst;
  };
  Object& root = clone(original, parent);
  // A copy without a parent joins the active scene, even when it is made while an additive scene
  // loads.
  if (!parent) root.scene_ = activeHandle_;
  FieldReadContext ctx;
  ctx.where = "copy of " + original.path();
  ctx.error = [&](const std::string& f, const std::string& problem) { Log::error(ctx.where + ": " + f + ": " + problem); };
  // A reference into the copied tree is turned to the matching copy; one that points outside keeps
  // its target. A component that refers to its own child thus refers to the copied child, while a
  // reference to an object elsewhere is shared with the original.
  ctx.remap = [&](SlotId id, bool isComponent) {
    auto& m = isComponent ? compMap : objMap;
    auto it = m.find(key(id));
    return it == m.end() ? id : it->second;
  };
  // A second pass, because a field may refer to an object that is cloned later; by now both maps
  // are complete.
  for (auto& [src, dst] : pairs) {
    Json j;
    JsonFieldWriter w(j, RefStyle::Handles);
    const_cast<Component*>(src)->visitFields(w);
    JsonFieldReader r(j, ctx);
    dst->visitFields(r);
  }
  endBuild();
  activateNew(root);
  return root;
}

// ---- lookup ----

Object* World::findWithTag(std::string_view tag) const {
  // Scans in slot order, so with several matches the lowest slot wins, which need not be the
  // oldest object.
  for (const ObjectSlot& s : objects_)
    if (s.object && s.object->activeInHierarchy_ && !s.object->destroyMarked_ && s.object->tag == tag) return s.object.get();
  return nullptr;
}

std::vector<Object*> World::findAllWithTag(std::string_view tag) const {
  std::vector<Object*> r;
  for (const ObjectSlot& s : objects_)
    if (s.object && s.object->activeInHierarchy_ && !s.object->destroyMarked_ && s.object->tag == tag) r.push_back(s.object.get());
  return r;
}

Object* World::find(std::string_view nameOrPath) const {
  const size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    // With a slash the first name must be a root and the rest goes to findChild(). Without one, an
    // object at any depth can match.
    for (Object* r : roots())
      if (r->activeInHierarchy_ && r->name == nameOrPath.substr(0, slash))
        if (Object* o = r->findChild(nameOrPath.substr(slash + 1)); o && o->activeInHierarchy_) return o;
    return nullptr;
  }
  for (const ObjectSlot& s : objects_)
    if (s.object && s.object->activeInHierarchy_ && !s.object->destroyMarked_ && s.object->name == nameOrPath) return s.object.get();
  return nullptr;
}

std::vector<Object*> World::roots() const {
  std::vector<Object*> r;
  // Marked objects are left out, so a tree waiting for sweep() is not taken up again by a scene
  // load. Kept-alive roots sort first, with handle -1.
  for (const ObjectSlot& s : objects_)
    if (s.object && !s.object->parent_ && !s.object->isTemplate_ && !s.object->destroyMarked_) r.push_back(s.object.get());
  // Creation order is slot order only without reuse; sort by scene, then keep slot order stable.
  std::stable_sort(r.begin(), r.end(), [](Object* a, Object* b) { return a->sceneHandle() < b->sceneHandle(); });
  return r;
}

// ---- delayed calls and routines ----

void World::scheduleInvoke(Component& c, std::string_view op, float delay, float interval, const Arg& arg) {
  Invoke inv;
  inv.target.setBase(&c);
  inv.op = std::string(op);
  inv.arg = arg;
  inv.due = Time::time() + delay;
  inv.interval = interval;
  invokes_.push_back(std::move(inv));
}

void World::cancelInvokes(const Component& c, std::string_view op, bool all) {
  // Marks without erasing, because an operation may cancel calls while runInvokesAndRoutines() is
  // walking the list.
  for (Invoke& i : invokes_)
    if (i.target.id() == c.id_ && (all || i.op == op)) i.cancelled = true;
}

bool World::hasInvoke(const Component& c, std::string_view op) const {
  // An empty name matches any pending call of the component.
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const Invoke& i) { return !i.cancelled && i.target.id() == c.id_ && (op.empty() || i.op == op); });
}

int World::addRoutine(Component& c, Routine::Handle h) {
  if (!h) return 0;
  if (!c.owner_->activeInHierarchy_ || c.destroyMarked_) {
    // An inactive object (or one marked for destruction) starts no routine: its routines stop
    // when it is deactivated, so this one would be stopped before it ever ran.
    h.destroy();
    return 0;
  }
  const int id = nextRoutineId_++;
  RoutineEntry e;
  e.owner.setBase(&c);
  e.handle = h;
  e.id = id;
  e.lastFrame = Time::frameCount();
  routines_.push_back(e);
  // Runs the routine to its first wait right away. The frame number stamped on the entry keeps
  // this frame's routine phase from resuming it again.
  resumeRoutine(routines_.size() - 1);
  return id;
}

void World::resumeRoutine(size_t i) {
  // The handle is copied out because the routine may start others, and growing routines_ would
  // move the entry.
  Routine::Handle h = routines_[i].handle;
  routines_[i].lastFrame = Time::frameCount();
  h.promise().wait = Routine::promise_type::Wait::None;
  h.resume();
  // routines_ may have grown while the routine ran: find the entry again.
  for (RoutineEntry& e : routines_)
    if (e.handle == h && h.done()) e.dead = true;
}

void World::removeRoutines(const Component* c, int id, bool all) {
  // Marks without destroying: a routine may stop itself, and destroying a coroutine that is not
  // suspended is undefined behaviour. c must not be null.
  for (RoutineEntry& e : routines_)
    if (e.owner.id() == c->id_ && (all || e.id == id)) e.dead = true;
}

void World::cleanupRoutines() {
  // remove_if applies the test exactly once per entry, so a dead handle is destroyed once.
  auto dead = std::remove_if(routines_.begin(), routines_.end(), [](RoutineEntry& e) {
    if (!e.dead) return false;
    e.handle.destroy();
    return true;
  });
  routines_.erase(dead, routines_.end());
}

void World::runInvokesAndRoutines() {
  // Tolerates rounding in the summed time: a call due at 0.5 s still runs when the clock reads a
  // hair below it.
  constexpr double kEps = 1e-6;
  const double now = Time::time();
  // Walks by index because a call may append to the list and move it. A call scheduled here
  // without delay is reached in this same pass.
  for (size_t i = 0; i < invokes_.size(); ++i) {
    if (invokes_[i].cancelled || invokes_[i].due > now + kEps) continue;
    Component* c = invokes_[i].target.getBase();
    if (!c || c->destroyMarked_) {
      invokes_[i].cancelled = true;
      continue;
    }
    // Copied because the call may grow invokes_ and move the entry away under it.
    const std::string op = invokes_[i].op;
    const Arg arg = invokes_[i].arg;
    // Rescheduled before the call, so the operation can cancel its own repeat. The step counts
    // from the old due time, which avoids drift, and an interval of 0.01 s is raised to kStep.
    if (invokes_[i].interval >= 0) invokes_[i].due += std::max(invokes_[i].interval, Time::kStep);
    else invokes_[i].cancelled = true;
    if (!c->call(op, arg)) Log::once(Log::Level::Warning, "delayed call: " + c->type().name + " has no operation " + op);
  }
  std::erase_if(invokes_, [](const Invoke& i) { return i.cancelled; });

  for (size_t i = 0; i < routines_.size(); ++i) {
    RoutineEntry& e = routines_[i];
    if (e.dead) continue;
    Component* c = e.owner.getBase();
    if (!c || c->destroyMarked_ || !c->owner_->activeInHierarchy_) {
      e.dead = true;
      continue;
    }
    // Started or already resumed this frame.
    if (e.lastFrame == Time::frameCount()) continue;
    auto& p = e.handle.promise();
    using W = Routine::promise_type::Wait;
    bool due = false;
    switch (p.wait) {
      case W::None:
      case W::Frame: due = true; break;
      case W::Seconds: due = Time::time() + kEps >= p.wakeAt; break;
      case W::RealSeconds: due = Time::unscaledTime() + kEps >= p.wakeAt; break;
      // The condition runs here, once per frame; an empty one counts as met.
      case W::Until: due = !p.until || p.until(); break;
    }
    // The entry must not be used after this, since resuming may move routines_.
    if (due) resumeRoutine(i);
  }
  cleanupRoutines();

  // destroy() runs no callbacks, so the list stays unchanged during this loop; the objects go in
  // this step's sweep(). Entries whose target has already gone are dropped below.
  for (TimedDestroy& t : timedDestroys_)
    if (t.due <= now + kEps)
      if (Object* o = t.target.get()) destroy(*o);
  std::erase_if(timedDestroys_, [&](const TimedDestroy& t) { return t.due <= now + kEps || !t.target; });
}

// ---- scenes ----

void World::loadScene(int buildIndex, bool additive) { pendingLoads_.push_back({buildIndex, additive, false}); }

// Shares the list with the loads, so both take effect in the order they were asked for.
void World::unloadScene(int buildIndex) { pendingLoads_.push_back({buildIndex, true, true}); }

bool World::loadSceneNow(int buildIndex, bool additive) {
  const bool ok = doLoad(buildIndex, additive);
  // Frees what the load replaced before returning, so raw pointers to those objects do not survive
  // the call.
  flushGraveyard();
  return ok;
}

void World::applyPendingLoads() {
  // Callbacks and the loader may queue further loads; each batch is swapped out first, and the
  // loop repeats until none are left.
  while (!pendingLoads_.empty()) {
    std::vector<PendingLoad> loads;
    loads.swap(pendingLoads_);
    for (const PendingLoad& l : loads) {
      if (!l.unload) {
        doLoad(l.buildIndex, l.additive);
        continue;
      }
      // Handles are copied first because destroyScene() erases from scenes_. A build index that is
      // loaded twice has both scenes removed.
      std::vector<int> handles;
      for (const LoadedScene& s : scenes_)
        if (s.buildIndex == l.buildIndex) handles.push_back(s.handle);
      for (int h : handles) destroyScene(h);
    }
  }
  flushGraveyard();
}

void World::destroyScene(int handle) {
  for (Object* r : roots())
    if (r->sceneHandle() == handle) destroyNow(*r);
  std::erase_if(scenes_, [&](const LoadedScene& s) { return s.handle == handle; });
}

bool World::doLoad(int buildIndex, bool additive) {
  // With sceneCount_ at 0 the range is not checked and the index goes on to the loader.
  if (sceneCount_ > 0 && (buildIndex < 0 || buildIndex >= sceneCount_)) {
    Log::error("scene load: no scene with build index " + std::to_string(buildIndex) + " (the build has " +
               std::to_string(sceneCount_) + ")");
    return false;
  }
  if (!loader_) {
    Log::error("scene load: no scene loader installed");
    return false;
  }
  // The old scenes are taken down and their memory freed before the loader runs, so the new scene
  // does not overlap with them.
  if (!additive) {
    for (Object* r : roots())
      if (!r->keepAlive_) destroyNow(*r);
    flushGraveyard();
    scenes_.clear();
  }
  const int handle = nextSceneHandle_++;
  if (!additive) {
    activeHandle_ = handle;
    activeBuildIndex_ = buildIndex;
  }
  scenes_.push_back({handle, buildIndex});
  // Saved and put back so that a load started from inside the loader leaves the outer one creating
  // into its own scene.
  const int previous = creationScene_;
  creationScene_ = handle;
  const bool ok = loader_(buildIndex, handle);
  creationScene_ = previous;
  return ok;
}

// ---- destruction ----

void World::destroyNow(Object& root) {
  structureChanged();
  std::vector<Object*> all;
  std::function<void(Object&)> collect = [&](Object& o) {
    o.destroyMarked_ = true;
    all.push_back(&o);
    for (Object* k : o.children_) collect(*k);
  };
  collect(root);
  // Separate passes, so onDisable() has run through the whole tree before the first onDestroy(),
  // and handles into the tree still resolve during both.
  for (Object* o : all)
    for (auto& c : o->components_) componentBecameLive(*c, false);
  for (Object* o : all)
    for (auto& c : o->components_) {
      removeRoutines(c.get(), 0, true);
      // A component that was not awoken gets no onDestroy(). The flag is cleared first so that the
      // callback cannot run twice.
      if (c->awoken_) {
        c->awoken_ = false;
        guarded(*c, "onDestroy", [&] { c->onDestroy(); });
      }
      c->destroyMarked_ = true;
    }
  if (Object* p = root.parent_) {
    auto& sib = p->children_;
    sib.erase(std::find(sib.begin(), sib.end(), &root));
    root.parent_ = nullptr;
  }
  for (Object* o : all) {
    for (auto& c : o->components_) {
      // Raising the generation is what turns the existing handles to null; the slot can then be
      // reused.
      ComponentSlot& cs = components_[c->id_.index];
      cs.component = nullptr;
      ++cs.generation;
      freeComponents_.push_back(c->id_.index);
    }
    ObjectSlot& s = objects_[o->id_.index];
    // The memory stays for now because updateList_ and startQueue_ still hold raw pointers to the
    // components.
    graveyard_.push_back(std::move(s.object));
    ++s.generation;
    freeObjects_.push_back(o->id_.index);
  }
}

void World::destroyComponentNow(Component& c) {
  // destroyMarked_ must already be set, as destroy() does: flushGraveyard() uses it to take the
  // pointer out of the work lists.
  structureChanged();
  componentBecameLive(c, false);
  removeRoutines(&c, 0, true);
  if (c.awoken_) {
    c.awoken_ = false;
    guarded(c, "onDestroy", [&] { c.onDestroy(); });
  }
  ComponentSlot& cs = components_[c.id_.index];
  cs.component = nullptr;
  ++cs.generation;
  freeComponents_.push_back(c.id_.index);
  auto& list = c.owner_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  componentGraveyard_.push_back(std::move(*it));
  list.erase(it);
}

void World::flushGraveyard() {
  if (graveyard_.empty() && componentGraveyard_.empty()) return;
  // Order matters: coroutine frames go while their components still exist, and the two lists read
  // destroyMarked_ from the memory that the clear() calls free.
  cleanupRoutines();
  std::erase_if(updateList_, [](Component* c) { return c->destroyMarked_; });
  std::erase_if(startQueue_, [](Component* c) { return c->destroyMarked_; });
  graveyard_.clear();
  componentGraveyard_.clear();
}

void World::sweep() {
  // Repeats because onDestroy() may queue more work. A target that went with an earlier one
  // resolves to null and is skipped.
  while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
    std::vector<ComponentRefBase> comps;
    comps.swap(componentDestroyQueue_);
    for (auto& r : comps)
      if (Component* c = r.getBase()) destroyComponentNow(*c);
    std::vector<ObjectRef> objs;
    objs.swap(destroyQueue_);
    for (auto& r : objs)
      if (Object* o = r.get()) destroyNow(*o);
  }
  flushGraveyard();
}

// ---- the frame ----

void World::runStartQueue() {
  if (startQueue_.empty()) return;
  // What waits here starts once it is enabled, awoken and active; none of that changes without
  // a change of the structure or a component going live or being enabled. With neither since the
  // last look, nothing here can start (a menu keeps many components waiting on hidden panels).
  if (structureVersion_ == startLookStructure_ && liveChanges_ == startLookLive_) return;
  // Noted before the starts, so a change made inside start() brings another look next frame.
  startLookStructure_ = structureVersion_;
  startLookLive_ = liveChanges_;
  std::vector<Component*> queue;
  queue.swap(startQueue_);
  std::vector<Component*> waiting;
  for (size_t i = 0; i < queue.size(); ++i) {
    Component* c = queue[i];
    if (c->destroyMarked_) continue;
    if (c->enabled_ && c->owner_->activeInHierarchy_ && c->awoken_) {
      // Set before the call, which lets runUpdates() include the component in this same frame,
      // even if start() throws.
      c->started_ = true;
      c->inStartQueue_ = false;
      guarded(*c, "start", [&] { c->start(); });
    } else {
      waiting.push_back(c);
    }
  }
  // Components created during the starts above joined startQueue_; keep both for later.
  waiting.insert(waiting.end(), startQueue_.begin(), startQueue_.end());
  startQueue_.swap(waiting);
}

void World::runUpdates() {
  // The count is fixed up front, so a component added during an update gets its first one in a
  // later frame.
  const size_t n = updateList_.size();
  bool updateless = false;
  for (size_t i = 0; i < n; ++i) {
    Component* c = updateList_[i];
    if (c->started_ && c->enabled_ && !c->destroyMarked_ && c->owner_->activeInHierarchy_) {
      guarded(*c, "update", [&] { c->update(); });
      // A component found updateless is taken out of the list for good, since registerComponent()
      // is the one place that adds to it.
      updateless |= c->updateless_;
    }
  }
  // The order of the others stays the creation order.
  if (updateless) std::erase_if(updateList_, [](const Component* c) { return c->updateless_; });
}

void World::step() {
  Time::advance();
  applyPendingLoads();
  auto runPhase = [&](System::Phase p) {
    auto& list = phases_[static_cast<int>(p)];
    // By index, with the size read each round, as a system's step may add another system.
    for (size_t i = 0; i < list.size(); ++i) list[i]->step();
  };
  runPhase(System::Phase::Input);
  runPhase(System::Phase::Pointer);
  // Starts come before updates because runUpdates() skips a component that has not started.
  runStartQueue();
  runUpdates();
  runInvokesAndRoutines();
  runPhase(System::Phase::Animation);
  runPhase(System::Phase::Tween);
  runPhase(System::Phase::Physics);
  // Last, so objects destroyed during the phases keep their memory and handles until here.
  sweep();
}

}  // namespace engine
