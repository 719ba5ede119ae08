/*
 * Turns handles into live pointers, computes world poses from the parent chain, and carries
 * activity changes and messages through the object tree. Transforms store local values and cache
 * no world values, so a world read walks up through parent_ and a world write converts back
 * against the parent. setActive() and setParent() both end in refreshActive(), which passes the
 * new state down and has the World run the component callbacks. Delayed calls and routines are
 * handed to the World, which holds them and runs them in its frame.
 */
#include "engine/core/object.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

// ---- handles ----

ObjectRef::ObjectRef(Object* object) {
  if (object) id_ = object->id();
}

Object* ObjectRef::get() const {
  // Index 0 marks an empty handle, and the exists() test lets a handle outlive the World and read
  // as null.
  return id_.index && World::exists() ? World::current().resolveObject(id_) : nullptr;
}

Component* ComponentRefBase::getBase() const {
  return id_.index && World::exists() ? World::current().resolveComponent(id_) : nullptr;
}

void ComponentRefBase::setBase(Component* c) { id_ = c ? c->id() : SlotId{}; }

// ---- transform ----

Transform* Transform::parent() const { return owner_->parent_ ? &owner_->parent_->transform : nullptr; }

glm::mat4 Transform::localMatrix() const {
  // Applied to a point from right to left: scale first, then rotation, then translation.
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

glm::mat4 Transform::localToWorldMatrix() const {
  const Transform* p = parent();
  return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->transformPoint(localPosition) : localPosition;
}

void Transform::setPosition(Vec3 world) {
  const Transform* p = parent();
  localPosition = p ? p->inverseTransformPoint(world) : world;
}

Quat Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() * localRotation : localRotation;
}

void Transform::setRotation(Quat world) {
  const Transform* p = parent();
  // rotation() is parent * local, so the local part is inverse(parent) * world. Normalizing keeps
  // rounding errors from building up over repeated turns.
  localRotation = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale : localScale;
}

void Transform::rotate(Vec3 degrees, Space space) {
  const Quat q = quatFromEuler(degrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    localRotation = glm::normalize(localRotation * q);
  else
    setRotation(q * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
  const Quat q = quatAngleAxis(degrees, axis);
  // Turns the offset from the point: half a turn about the y axis through (1, 0, 0) takes (2, 0,
  // 0) to (0, 0, 0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::translate(Vec3 delta, Space space) {
  // For Space::Self the delta is turned by the world rotation but not scaled.
  setPosition(position() + (space == Space::Self ? transformDirection(delta) : delta));
}

Vec3 Transform::transformPoint(Vec3 local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1.0f)); }

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  return Vec3(worldToLocalMatrix() * Vec4(world, 1.0f));
}

Vec3 Transform::transformDirection(Vec3 local) const { return rotation() * local; }

Vec3 Transform::inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

void Transform::setParent(Object* parent, bool stays) { setParent(parent ? &parent->transform : nullptr, stays); }

void Transform::setParent(Transform* parent, bool stays) {
  Object& self = *owner_;
  Object* newParent = parent ? &parent->object() : nullptr;
  if (newParent == self.parent_) return;
  for (Object* p = newParent; p; p = p->parent_)
    assert(p != &self && "Transform::setParent(): an object cannot become its own descendant");
  // Read before parent_ changes, because these getters compute through the current parent.
  const Vec3 pos = position();
  const Quat rot = rotation();
  const Vec3 scale = lossyScale();
  if (self.parent_) {
    auto& siblings = self.parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &self));
  } else if (newParent) {
    // A root that becomes a child takes its new root's scene and keep-alive state.
    self.keepAlive_ = false;
  }
  self.parent_ = newParent;
  if (newParent) newParent->children_.push_back(&self);
  else self.scene_ = World::current().activeSceneHandle();
  if (stays) {
    setPosition(pos);
    setRotation(rot);
    const Vec3 ps = parent ? parent->lossyScale() : Vec3(1.0f);
    // Divides by the parent's size and puts its sign back: world scale 2 under a parent at -4
    // gives -0.5. The lower bound avoids dividing by zero; on a zero axis sign() makes the result
    // 0.
    localScale = scale / glm::max(glm::abs(ps), Vec3(1e-12f)) * glm::sign(ps);
  }
  self.refreshActive(newParent ? newParent->activeInHierarchy_ : !self.isTemplate_);
  World::current().structureChanged();
}

// ---- object ----

Object::~Object() = default;

std::string Object::path() const {
  return parent_ ? parent_->path() + "/" + name : name;
}

Object& Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

int Object::sceneHandle() const {
  // The root decides for the whole tree; -1 stands for a kept-alive tree, which
  // World::destroyScene() therefore passes over.
  const Object* o = this;
  while (o->parent_) o = o->parent_;
  return o->keepAlive_ ? -1 : o->scene_;
}

Object* Object::findChild(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Object* c : children_) {
    if (c->destroyMarked_ || c->name != head) continue;
    if (slash == std::string_view::npos) return c;
    // On a dead end the search goes on with the next sibling of the same name, so "a/b" is found
    // under a second "a".
    if (Object* r = c->findChild(path.substr(slash + 1))) return r;
  }
  return nullptr;
}

void Object::forEachInHierarchy(bool includeInactive, const std::function<bool(Object&)>& fn) {
  if (destroyMarked_ || (!includeInactive && !activeInHierarchy_)) return;
  std::vector<Object*> stack{this};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    if (!fn(*o)) return;
    // Pushed in reverse so that the first child is popped first, which gives parents before
    // children in sibling order. The children are read after fn, so ones it adds can be visited
    // too.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
      if (!(*it)->destroyMarked_ && (includeInactive || (*it)->activeInHierarchy_)) stack.push_back(*it);
  }
}

Component* Object::getComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (!c->destroyMarked_ && c->type_->isA(type)) return c.get();
  return nullptr;
}

Component* Object::getComponent(std::string_view typeName) const {
  const TypeInfo* t = Registry::instance().find(typeName);
  return t ? getComponent(*t) : nullptr;
}

Component* Object::addComponent(const TypeInfo& type) {
  std::unique_ptr<Component> c = type.create();
  Component* raw = c.get();
  attachComponent(std::move(c), type);
  return raw;
}

void Object::attachComponent(std::unique_ptr<Component> c, const TypeInfo& type) {
  Component& comp = *c;
  // Owner and type must be set, and the component stored, before registerComponent(), which may
  // run awake() and onEnable() at once.
  comp.owner_ = this;
  comp.type_ = &type;
  comp.typeId_ = type.id;
  components_.push_back(std::move(c));
  World::current().registerComponent(comp);
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActive(parent_ ? parent_->activeInHierarchy_ : !isTemplate_);
}

void Object::refreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive && !isTemplate_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    World& w = World::current();
    w.structureChanged();
    // Snapshot: callbacks may add components or objects.
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    for (Component* c : comps) {
      if (c->destroyMarked_) continue;
      if (now) {
        // During a build awake() and onEnable() are held back; World::activateNew() runs them for
        // a finished copy.
        if (w.building_ == 0) w.componentBecameLive(*c, true);
      } else {
        w.componentBecameLive(*c, false);
        w.removeRoutines(c, 0, true);
      }
    }
  }
  // Copied because callbacks may change children_ during the walk. The field is passed on rather
  // than the local value, as a callback may have switched the object again.
  std::vector<Object*> kids = children_;
  for (Object* k : kids) k->refreshActive(activeInHierarchy_);
}

namespace {
bool deliver(Object& o, std::string_view op, const Arg& arg) {
  if (!o.activeInHierarchy() || o.isDestroyed()) return false;
  bool any = false;
  std::vector<Component*> comps;
  for (auto& c : o.components()) comps.push_back(c.get());
  for (Component* c : comps)
    if (!c->isDestroyed() && c->call(op, arg)) any = true;
  return any;
}
}  // namespace

bool Object::sendMessage(std::string_view op, const Arg& arg) { return deliver(*this, op, arg); }

bool Object::broadcastMessage(std::string_view op, const Arg& arg) {
  bool any = false;
  // Handles rather than pointers, since one receiver may destroy another before its turn.
  std::vector<ObjectRef> all;
  forEachInHierarchy(false, [&](Object& o) {
    all.push_back(o.ref());
    return true;
  });
  for (ObjectRef& r : all)
    if (Object* o = r.get()) any |= deliver(*o, op, arg);
  return any;
}

bool Object::sendMessageUpwards(std::string_view op, const Arg& arg) {
  bool any = false;
  // The parent is read after delivery, so a receiver that re-parents its object changes the route.
  // A root's null parent gives an empty handle and ends the loop.
  for (ObjectRef r = ref(); Object* o = r.get(); r = o->parent_) any |= deliver(*o, op, arg);
  return any;
}

// ---- component ----

Transform& Component::transform() const { return owner_->transform; }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (owner_) World::current().enabledChanged();
  // On an inactive object only the flag changes; onEnable() then waits until refreshActive() finds
  // the object active.
  if (owner_ && owner_->activeInHierarchy() && !destroyMarked_) World::current().componentBecameLive(*this, e);
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy() && !destroyMarked_; }

bool Component::call(std::string_view op, const Arg& arg) {
  const Operation* fn = type_->findOp(op);
  if (!fn) return false;
  try {
    (*fn)(*this, arg);
  } catch (const std::exception& e) {
    Log::error(type_->name + "." + std::string(op) + " on " + owner_->path() + " threw: " + e.what());
  }
  // True means the operation exists, even when it threw.
  return true;
}

void Component::invoke(std::string_view op, float delay, const Arg& arg) {
  World::current().scheduleInvoke(*this, op, delay, -1.0f, arg);
}

void Component::invokeRepeating(std::string_view op, float delay, float interval) {
  World::current().scheduleInvoke(*this, op, delay, interval, {});
}

bool Component::isInvoking(std::string_view op) const { return World::current().hasInvoke(*this, op); }
void Component::cancelInvoke() { World::current().cancelInvokes(*this, {}, true); }
void Component::cancelInvoke(std::string_view op) { World::current().cancelInvokes(*this, op, false); }

// release() gives the coroutine to the World, which destroys it. It runs at once up to its first
// wait; 0 comes back when the World does not start it.
int Component::startRoutine(Routine r) { return World::current().addRoutine(*this, r.release()); }
void Component::stopRoutine(int id) { World::current().removeRoutines(this, id, false); }
void Component::stopAllRoutines() { World::current().removeRoutines(this, 0, true); }

}  // namespace engine
