#include "engine/physics/physics.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/geometry.h"
#include "engine/physics/mover.h"

// Bullet keeps the broadphase (a dynamic AABB tree over every switched-on collider) and answers
// which trigger volumes a body interpenetrates (contactTest, counting negative distances only:
// its ghost-object caches report overlaps that have already ended). Rays and the character's
// sweeps are answered by geometry.h on the candidates that the tree gives.
namespace engine {
namespace {

using geometry::DVec3;

// Interpenetration deeper than this makes an overlap; faces that merely touch do not.
constexpr btScalar kOverlapSlop = 1e-4f;
// Bullet's own shapes (used for the overlap tests) need some volume and a collision margin.
constexpr btScalar kMinBulletHalf = 5e-3f;
constexpr btScalar kBulletMargin = 0.04f;
// Sweeps gather candidates from a box this much larger than the swept capsule.
constexpr double kQueryPad = 1e-3;

btVector3 toBt(const DVec3& v) {
  return btVector3(static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z));
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool inHierarchyOf(const Object* o, const Object& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

bool onLayer(const Object& o, uint32_t mask) { return o.layer >= 0 && o.layer < 32 && ((mask >> o.layer) & 1u); }

bool sameSlot(SlotId a, SlotId b) { return a.index == b.index && a.generation == b.generation; }
bool slotLess(SlotId a, SlotId b) { return a.index != b.index ? a.index < b.index : a.generation < b.generation; }

enum class EventKind { Exit, Enter, Stay };

}  // namespace

struct Physics::Impl {
  // The fields of a collider that shape it: a box's centre and size, or a capsule's centre, radius
  // and height.
  struct Fields {
    Vec3 center{0.0f}, size{0.0f};
    bool operator==(const Fields&) const = default;
  };

  struct Entry {
    Collider* collider = nullptr;  // null: a free entry
    bool isCapsule = false;
    geometry::Box box;
    geometry::Capsule capsule;
    btVector3 shapeSize{0, 0, 0};  // what `shape` was built for: half extents, or (radius, half segment, 0)
    glm::mat4 matrix{0.0f};        // what the shape was last read from: the object's matrix and fields
    Fields fields;
    uint32_t nodeVersion = 0;      // the version of the object's node that `matrix` came from
    std::unique_ptr<btConvexInternalShape> shape;
    btCollisionObject object;
  };

  // A pair of overlapping colliders, `a` the one with the lower slot.
  struct Pair {
    SlotId a, b;
    bool operator<(const Pair& o) const { return sameSlot(a, o.a) ? slotLess(b, o.b) : slotLess(a, o.a); }
    bool operator==(const Pair& o) const { return sameSlot(a, o.a) && sameSlot(b, o.b); }
  };

  struct Event {
    EventKind kind;
    Pair pair;
    bool toA, toB;
  };

  Impl() : broadphase(&pairCache), world(&dispatcher, &broadphase, &config) {}

  // Bullet's default pools hold 4096 manifolds and 4096 collision algorithms, cleared when a
  // world is made: about a third of building a level. Contact tests against triggers need a
  // handful at a time; Bullet takes more from the heap when a pool is full.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
  }

  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btNullPairCache pairCache;  // nothing here asks the broadphase for its overlapping pairs
  btDbvtBroadphase broadphase;
  btCollisionWorld world;

  std::vector<std::unique_ptr<Entry>> entries;  // stable addresses: Bullet holds the objects
  std::vector<int> freeEntries;
  int live = 0;
  std::vector<Pair> pairs;  // overlapping after the last step, sorted
  std::vector<int> scratch;

  Entry* entryOf(const btCollisionObject* o) const {
    const int i = o->getUserIndex();
    return i >= 0 && i < static_cast<int>(entries.size()) ? entries[i].get() : nullptr;
  }

  static Collider* resolve(SlotId id) {
    Component* c = World::current().resolveComponent(id);
    return c ? static_cast<Collider*>(c) : nullptr;
  }

  // World matrices by object slot, kept between syncs: an object whose local transform and
  // parent are as when its matrix was made, under a parent whose matrix is the same one, keeps it.
  struct Node {
    uint32_t stamp = 0;          // the sync that last visited it
    uint32_t version = 0;        // counts changes of `world`
    uint32_t parentVersion = 0;  // the parent's version that `world` was made with
    uint32_t generation = 0;
    const Object* parent = nullptr;
    Vec3 position{0.0f}, scale{0.0f};
    Quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
    glm::mat4 world{1.0f};
  };
  uint32_t stamp = 0;
  std::vector<Node> nodes;

  const Node& worldMatrix(const Object& o) {
    const uint32_t i = o.id().index;
    if (i >= nodes.size()) nodes.resize(i + 1);
    if (nodes[i].stamp == stamp) return nodes[i];
    const Object* p = o.parent();
    uint32_t parentVersion = 0;
    glm::mat4 parentWorld(1.0f);
    if (p) {
      const Node& pn = worldMatrix(*p);  // may grow `nodes`: index again below
      parentVersion = pn.version;
      parentWorld = pn.world;
    }
    Node& n = nodes[i];
    const Transform& t = o.transform;
    if (n.version == 0 || n.parentVersion != parentVersion || n.generation != o.id().generation || n.parent != p ||
        n.position != t.localPosition || n.rotation != t.localRotation || n.scale != t.localScale) {
      ++n.version;
      n.parentVersion = parentVersion;
      n.generation = o.id().generation;
      n.parent = p;
      n.position = t.localPosition;
      n.rotation = t.localRotation;
      n.scale = t.localScale;
      n.world = p ? parentWorld * t.localMatrix() : t.localMatrix();
    }
    n.stamp = stamp;
    return n;
  }

  static Fields fieldsOf(const Entry& e) {
    if (e.isCapsule) {
      const auto& cc = static_cast<const CharacterController&>(*e.collider);
      return {cc.center, Vec3(cc.radius, cc.height, 0)};
    }
    const auto& bc = static_cast<const BoxCollider&>(*e.collider);
    return {bc.center, bc.size};
  }

  // Reads the collider's shape in world space from its object's matrix and its fields; tells
  // Bullet when it changed.
  void read(Entry& e, const glm::mat4& m, bool force) {
    Collider& c = *e.collider;
    const Fields fields = fieldsOf(e);
    if (!force && e.shape && m == e.matrix && fields == e.fields) return;
    e.matrix = m;
    e.fields = fields;
    const glm::dvec4 col[3] = {glm::dvec4(m[0]), glm::dvec4(m[1]), glm::dvec4(m[2])};
    const double scale[3] = {glm::length(DVec3(col[0])), glm::length(DVec3(col[1])), glm::length(DVec3(col[2]))};
    btVector3 size;
    if (e.isCapsule) {
      auto& cc = static_cast<CharacterController&>(c);
      geometry::Capsule cap;
      cap.center = DVec3(glm::dmat4(m) * glm::dvec4(DVec3(cc.center), 1.0));
      cap.radius = std::max(0.0, double(cc.radius)) * std::max(scale[0], scale[2]);
      cap.halfSegment = std::max(0.0, std::max(0.0, double(cc.height)) * scale[1] * 0.5 - cap.radius);
      if (!std::isfinite(cap.center.x + cap.center.y + cap.center.z + cap.radius + cap.halfSegment)) {
        Log::once(Log::Level::Warning, "CharacterController on " + c.object().path() +
                                           ": position or size is not a number; the collider stays where it was");
        if (e.shape) return;
        cap = geometry::Capsule{DVec3(0.0), 0.0, 0.0};  // never read well: a point at the origin, which no ray hits
      }
      if (!force && cap.center == e.capsule.center && cap.radius == e.capsule.radius &&
          cap.halfSegment == e.capsule.halfSegment)
        return;
      e.capsule = cap;
      size = btVector3(btScalar(cap.radius), btScalar(cap.halfSegment), 0);
    } else {
      auto& bc = static_cast<BoxCollider&>(c);
      geometry::Box box;
      box.center = DVec3(glm::dmat4(m) * glm::dvec4(DVec3(bc.center), 1.0));
      // Orthonormal axes from the matrix columns (a non-uniform scale under a rotation skews them).
      DVec3 ax[3];
      for (int k = 0; k < 3; ++k) ax[k] = scale[k] > 1e-12 ? DVec3(col[k]) / scale[k] : DVec3(0.0);
      if (scale[0] <= 1e-12) ax[0] = DVec3(1, 0, 0);
      ax[1] = ax[1] - ax[0] * glm::dot(ax[0], ax[1]);
      ax[1] = glm::length(ax[1]) > 1e-9 ? glm::normalize(ax[1]) : glm::normalize(glm::cross(DVec3(0, 0, 1), ax[0]));
      ax[2] = glm::cross(ax[0], ax[1]);
      for (int k = 0; k < 3; ++k) {
        box.axis[k] = ax[k];
        box.half[k] = std::abs(double(bc.size[k])) * 0.5 * scale[k];
      }
      if (!std::isfinite(box.center.x + box.center.y + box.center.z + box.half.x + box.half.y + box.half.z)) {
        Log::once(Log::Level::Warning, "BoxCollider on " + c.object().path() +
                                           ": position or size is not a number; the collider stays where it was");
        if (e.shape) return;
        box = geometry::Box{};
        box.half = DVec3(0.0);  // never read well: a point at the origin, which no ray hits
      }
      if (!force && box.center == e.box.center && box.half == e.box.half && box.axis[0] == e.box.axis[0] &&
          box.axis[1] == e.box.axis[1])
        return;
      e.box = box;
      size = toBt(box.half);
    }
    if (!e.shape || size != e.shapeSize) {
      e.shapeSize = size;
      if (e.isCapsule) {
        e.shape = std::make_unique<btCapsuleShape>(std::max(size.x(), kMinBulletHalf), 2 * size.y());
      } else {
        const btVector3 half(std::max(size.x(), kMinBulletHalf), std::max(size.y(), kMinBulletHalf),
                             std::max(size.z(), kMinBulletHalf));
        e.shape = std::make_unique<btBoxShape>(half);
        e.shape->setMargin(std::min(kBulletMargin, std::min(half.x(), std::min(half.y(), half.z()))));
      }
      e.object.setCollisionShape(e.shape.get());
    }
    btTransform t;
    t.setIdentity();
    t.setOrigin(toBt(e.isCapsule ? e.capsule.center : e.box.center));
    if (!e.isCapsule)
      t.setBasis(btMatrix3x3(btScalar(e.box.axis[0].x), btScalar(e.box.axis[1].x), btScalar(e.box.axis[2].x),
                             btScalar(e.box.axis[0].y), btScalar(e.box.axis[1].y), btScalar(e.box.axis[2].y),
                             btScalar(e.box.axis[0].z), btScalar(e.box.axis[1].z), btScalar(e.box.axis[2].z)));
    e.object.setWorldTransform(t);
    if (e.object.getBroadphaseHandle()) world.updateSingleAabb(&e.object);
  }

  // Entries whose broadphase box overlaps [lo, hi].
  const std::vector<int>& gather(const DVec3& lo, const DVec3& hi) {
    struct Collect : btBroadphaseAabbCallback {
      std::vector<int>* out;
      bool process(const btBroadphaseProxy* proxy) override {
        out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
        return true;
      }
    } collect;
    scratch.clear();
    collect.out = &scratch;
    broadphase.aabbTest(toBt(lo), toBt(hi), collect);
    std::sort(scratch.begin(), scratch.end());  // a fixed order, whatever the tree's shape
    return scratch;
  }

  // The character controller's view of the world: every present collider that is not a trigger and
  // not on the controller's own object or its children.
  class ControllerQuery final : public MoverWorld {
  public:
    ControllerQuery(Impl& impl, const CharacterController& self) : impl_(impl), self_(self) {}

    bool sweep(const geometry::Capsule& c, const DVec3& motion, geometry::Hit& hit) const override {
      const DVec3 reach(c.radius + kQueryPad, c.halfSegment + c.radius + kQueryPad, c.radius + kQueryPad);
      const auto& found = impl_.gather(glm::min(c.center, c.center + motion) - reach,
                                       glm::max(c.center, c.center + motion) + reach);
      bool any = false;
      for (int i : found) {
        const Entry& e = *impl_.entries[i];
        if (!blocks(e)) continue;
        geometry::Hit h;
        const bool touched = e.isCapsule ? geometry::sweep(c, motion, e.capsule, h) : geometry::sweep(c, motion, e.box, h);
        if (touched && (!any || h.t < hit.t)) {
          hit = h;
          any = true;
        }
      }
      return any;
    }

    bool deepestOverlap(const geometry::Capsule& c, double& depth, DVec3& out) const override {
      const DVec3 reach(c.radius, c.halfSegment + c.radius, c.radius);
      const auto& found = impl_.gather(c.center - reach, c.center + reach);
      bool any = false;
      for (int i : found) {
        const Entry& e = *impl_.entries[i];
        if (!blocks(e)) continue;
        DVec3 n;
        const double d = e.isCapsule ? geometry::distance(c, e.capsule, n) : geometry::distance(c, e.box, n);
        if (d < 0 && (!any || -d > depth)) {
          depth = -d;
          out = n;
          any = true;
        }
      }
      return any;
    }

  private:
    bool blocks(const Entry& e) const {
      return e.collider && e.collider != &self_ && !e.collider->isTriggerVolume() && e.collider->isPresent() &&
             !inHierarchyOf(&e.collider->object(), self_.object());
    }

    Impl& impl_;
    const CharacterController& self_;
  };

  // Trigger volumes (or, for a body that is itself a trigger, any collider) that a body
  // interpenetrates.
  struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    Impl* impl = nullptr;
    Entry* body = nullptr;
    mutable std::vector<Entry*> found;  // needsCollision, a const call, adds the certain ones

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      Entry* o = impl->entryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      if (!o || o == body || !o->collider || !o->collider->isPresent()) return false;
      if (&o->collider->object() == &body->collider->object()) return false;
      if (withinOwnVolume(*body->collider, o->collider->object())) return false;
      if (!body->collider->isTriggerVolume() && !o->collider->isTriggerVolume()) return false;
      if (body->isCapsule && !o->isCapsule && deepInside(body->capsule, o->box)) {
        add(o);  // an overlap beyond doubt: Bullet's penetration search would only confirm it
        return false;
      }
      return true;
    }
    // Whether a capsule lies inside a box with room to spare on every side, the box's rounded
    // edges included: a character standing in a large volume, where Bullet's penetration search
    // (the costliest test there is) can only answer that they overlap.
    static bool deepInside(const geometry::Capsule& c, const geometry::Box& b) {
      constexpr double kRoom = 0.01;
      const double reach = std::max(c.radius, double(kMinBulletHalf)) + double(kBulletMargin) + kRoom;
      for (const double end : {-c.halfSegment, c.halfSegment}) {
        const DVec3 d = c.center + DVec3(0.0, end, 0.0) - b.center;
        for (int k = 0; k < 3; ++k)
          if (!(std::abs(glm::dot(d, b.axis[k])) + reach <= b.half[k])) return false;
      }
      return true;
    }
    void add(Entry* o) const {
      if (std::find(found.begin(), found.end(), o) == found.end()) found.push_back(o);
    }
    // A kinematic box inside the volume of an object above it (a box's solid part and the box's
    // volume around it): the two move together, so they always overlap and tell nothing, and
    // testing a shape sunk deep in another is the costliest test there is. A character carried
    // by an object (a rope brick) is not such a part and keeps its events.
    static bool withinOwnVolume(const Collider& body, const Object& other) {
      if (!dynamic_cast<const BoxCollider*>(&body)) return false;
      for (const Object* p = body.object().parent(); p; p = p->parent())
        if (p == &other) return true;
      return false;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() >= -kOverlapSlop) return 0;
      const btCollisionObject* other =
          w0->getCollisionObject() == &body->object ? w1->getCollisionObject() : w0->getCollisionObject();
      if (Entry* o = impl->entryOf(other)) add(o);
      return 0;
    }
  };
};

namespace {

void deliver(Collider& self, Collider& other, EventKind kind) {
  Object& o = self.object();
  if (!o.activeInHierarchy() || o.isDestroyed()) return;
  std::vector<Component*> comps;
  for (auto& c : o.components()) comps.push_back(c.get());
  for (Component* c : comps) {
    if (c->isDestroyed()) continue;
    auto* handler = componentAs<TriggerHandler>(c);
    if (!handler) continue;
    const char* name = kind == EventKind::Enter ? "onTriggerEnter" : kind == EventKind::Stay ? "onTriggerStay"
                                                                                             : "onTriggerExit";
    try {
      if (kind == EventKind::Enter) handler->onTriggerEnter(other);
      else if (kind == EventKind::Stay) handler->onTriggerStay(other);
      else handler->onTriggerExit(other);
    } catch (const std::exception& e) {
      Log::once(Log::Level::Error, c->type().name + "." + name + " on " + o.path() + " threw: " + e.what());
    }
  }
}

}  // namespace

Physics::Physics() : impl_(std::make_unique<Impl>()) {}

Physics::~Physics() {
  for (auto& e : impl_->entries)
    if (e->collider) {
      impl_->world.removeCollisionObject(&e->object);
      e->collider->proxy_ = -1;
    }
}

int Physics::colliderCount() const { return impl_->live; }

void Physics::attach(Collider& c) {
  if (c.proxy_ >= 0) return;
  int index;
  if (!impl_->freeEntries.empty()) {
    index = impl_->freeEntries.back();
    impl_->freeEntries.pop_back();
  } else {
    index = static_cast<int>(impl_->entries.size());
    impl_->entries.push_back(std::make_unique<Impl::Entry>());
  }
  Impl::Entry& e = *impl_->entries[index];
  e.collider = &c;
  e.isCapsule = dynamic_cast<CharacterController*>(&c) != nullptr;
  e.nodeVersion = 0;
  e.object.setUserIndex(index);
  impl_->read(e, c.transform().localToWorldMatrix(), true);
  impl_->world.addCollisionObject(&e.object);
  impl_->world.updateSingleAabb(&e.object);  // pads the box by the contact threshold, as later updates do
  c.proxy_ = index;
  ++impl_->live;
}

void Physics::detach(Collider& c) {
  if (c.proxy_ < 0) return;
  Impl::Entry& e = *impl_->entries[c.proxy_];
  impl_->world.removeCollisionObject(&e.object);
  e.object.setCollisionShape(nullptr);
  e.shape.reset();
  e.collider = nullptr;
  impl_->freeEntries.push_back(c.proxy_);
  c.proxy_ = -1;
  --impl_->live;
}

void Physics::syncTransforms() {
  ++impl_->stamp;
  for (auto& e : impl_->entries)
    if (e->collider) {
      const Impl::Node& n = impl_->worldMatrix(e->collider->object());
      if (n.version == e->nodeVersion && Impl::fieldsOf(*e) == e->fields) continue;
      impl_->read(*e, n.world, false);
      e->nodeVersion = n.version;
    }
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit* hit) {
  return World::current().system<Physics>().raycast(origin, direction, maxDistance, layerMask, hit);
}

bool Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit* hit) {
  if (impl_->live == 0 || !finite(origin) || !finite(direction) || !(maxDistance > 0)) return false;
  const double len = glm::length(DVec3(direction));
  if (len <= 0) return false;
  const DVec3 o(origin), d = DVec3(direction) / len;
  // Nothing lies beyond the broadphase's bounds: a long ray ends where it has passed them all.
  btVector3 lo, hi;
  impl_->broadphase.getBroadphaseAabb(lo, hi);
  const DVec3 mid((lo.x() + hi.x()) * 0.5, (lo.y() + hi.y()) * 0.5, (lo.z() + hi.z()) * 0.5);
  const double tMax = std::min(double(maxDistance), glm::length(o - mid) + (hi - lo).length() + 1.0);

  struct RayCollect : btBroadphaseRayCallback {
    Impl* impl;
    DVec3 o, d;
    double tMax;
    uint32_t mask;
    bool any = false;
    geometry::Hit best;
    Collider* bestCollider = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
      Impl::Entry* e = impl->entryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      if (!e || !e->collider || !e->collider->isPresent() || !onLayer(e->collider->object(), mask)) return true;
      geometry::Hit h;
      const bool touched = e->isCapsule ? geometry::raycast(e->capsule, o, d, tMax, h)
                                        : geometry::raycast(e->box, o, d, tMax, h);
      // Ties (a trigger flush with a brick's face) go to the collider in the lower slot, whatever
      // order the tree visits them in.
      if (touched && (!any || h.t < best.t || (h.t == best.t && e->collider->id().index < bestCollider->id().index))) {
        best = h;
        bestCollider = e->collider;
        any = true;
      }
      return true;
    }
  } collect;
  collect.impl = impl_.get();
  collect.o = o;
  collect.d = d;
  collect.tMax = tMax;
  collect.mask = layerMask;
  const btVector3 from = toBt(o), to = toBt(o + d * tMax);
  const btVector3 dir = toBt(d);
  for (int k = 0; k < 3; ++k) {
    collect.m_rayDirectionInverse[k] = dir[k] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[k];
    collect.m_signs[k] = collect.m_rayDirectionInverse[k] < 0;
  }
  collect.m_lambda_max = dir.dot(to - from);
  impl_->broadphase.rayTest(from, to, collect);
  if (!collect.any) return false;
  if (hit) {
    hit->collider = collect.bestCollider;
    hit->distance = static_cast<float>(collect.best.t);
    hit->point = Vec3(o + d * collect.best.t);
    hit->normal = Vec3(collect.best.normal);
  }
  return true;
}

CollisionFlags Physics::move(CharacterController& cc, Vec3 displacement) {
  if (cc.proxy_ < 0 || !cc.isPresent()) return CollisionFlags::None;
  if (!finite(displacement)) {
    Log::once(Log::Level::Warning,
              "CharacterController.Move on " + cc.object().path() + ": the displacement is not a number; not moved");
    return CollisionFlags::None;
  }
  Impl::Entry& e = *impl_->entries[cc.proxy_];
  Transform& t = cc.transform();
  impl_->read(e, t.localToWorldMatrix(), false);
  MoverSettings settings;
  settings.skin = std::max(0.0f, cc.skinWidth);
  settings.minWalkableNormalY = std::cos(glm::radians(double(std::clamp(cc.slopeLimit, 0.0f, 90.0f))));
  const MoveOutcome r = moveAndSlide(Impl::ControllerQuery(*impl_, cc), e.capsule, DVec3(displacement), settings);
  const Vec3 delta(r.center - e.capsule.center);
  if (delta != Vec3(0.0f)) {
    t.setPosition(t.position() + delta);
    impl_->read(e, t.localToWorldMatrix(), false);
    e.nodeVersion = 0;  // read from the transform directly: the next sync must not trust its cache
  }
  return r.flags;
}

void Physics::step() {
  syncTransforms();
  Impl& im = *impl_;
  // Without the pair bookkeeping that would do it, the tree is rebalanced a little each step.
  im.broadphase.m_sets[0].optimizeIncremental(1);

  // Overlapping pairs now.
  std::vector<Impl::Pair> now;
  Impl::OverlapCollector collector;
  collector.impl = &im;
  for (auto& e : im.entries) {
    if (!e->collider || !e->collider->isBody() || !e->collider->isPresent()) continue;
    collector.body = e.get();
    collector.found.clear();
    im.world.contactTest(&e->object, collector);
    for (Impl::Entry* o : collector.found) {
      SlotId a = e->collider->id(), b = o->collider->id();
      if (slotLess(b, a)) std::swap(a, b);
      now.push_back({a, b});
    }
  }
  std::sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end()), now.end());

  // Compare with the last step's pairs.
  std::vector<Impl::Event> events;
  auto present = [](SlotId id) {
    Collider* c = Impl::resolve(id);
    return c && c->isPresent();
  };
  size_t i = 0, j = 0;
  while (i < im.pairs.size() || j < now.size()) {
    if (j == now.size() || (i < im.pairs.size() && im.pairs[i] < now[j])) {
      const Impl::Pair& p = im.pairs[i++];
      events.push_back({EventKind::Exit, p, present(p.a), present(p.b)});
    } else if (i == im.pairs.size() || now[j] < im.pairs[i]) {
      events.push_back({EventKind::Enter, now[j++], true, true});
    } else {
      events.push_back({EventKind::Stay, now[j++], true, true});
      ++i;
    }
  }
  im.pairs = std::move(now);
  std::stable_sort(events.begin(), events.end(),
                   [](const Impl::Event& x, const Impl::Event& y) { return x.kind < y.kind; });

  // Handlers may destroy colliders. Such a collider gets no more enters or stays in this step;
  // the pairs it had entered before leave right after (while it still exists: the end of the
  // frame frees it), and pairs whose enter it missed are forgotten.
  auto gone = [](Collider* c) { return !c || c->isDestroyed() || c->object().isDestroyed(); };
  std::vector<Impl::Pair> unannounced;
  auto send = [&](const Impl::Event& ev) {
    Collider* a = Impl::resolve(ev.pair.a);
    Collider* b = Impl::resolve(ev.pair.b);
    if (ev.kind != EventKind::Exit && (gone(a) || gone(b))) {
      if (ev.kind == EventKind::Enter) unannounced.push_back(ev.pair);
      return;
    }
    if (!a || !b) return;
    if (ev.toA) deliver(*a, *b, ev.kind);
    if (ev.toB) deliver(*b, *a, ev.kind);
  };
  for (const Impl::Event& ev : events) send(ev);

  for (int round = 0; round < 4; ++round) {
    std::vector<Impl::Event> leaving;
    std::erase_if(im.pairs, [&](const Impl::Pair& p) {
      Collider* a = Impl::resolve(p.a);
      Collider* b = Impl::resolve(p.b);
      if (!gone(a) && !gone(b)) return false;
      if (std::find(unannounced.begin(), unannounced.end(), p) == unannounced.end())
        leaving.push_back({EventKind::Exit, p, !gone(a) && a->isPresent(), !gone(b) && b->isPresent()});
      return true;
    });
    if (leaving.empty()) break;
    for (const Impl::Event& ev : leaving) send(ev);
  }
}

}  // namespace engine
