#pragma once
// Objects: name, tag, layer, active flag, parent and ordered children, a transform, components.
// Objects are owned by the world; game code holds `ObjectRef`s or looks objects up.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/reflect/reflect.h"

namespace engine {

class Object;
class World;

enum class Space { Self, World };

/// Position, rotation and scale relative to the parent object (or the world for a root).
class Transform {
public:
  Vec3 localPosition{0.0f};
  Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z
  Vec3 localScale{1.0f};

  Object& object() const { return *owner_; }
  /// The parent's transform, or null for a root object.
  Transform* parent() const;

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;

  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  /// Euler angles in degrees, each in [0, 360).
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation); }
  void setLocalEulerAngles(Vec3 degrees) { localRotation = quatFromEuler(degrees); }
  /// The world scale, ignoring rotation-induced skew.
  Vec3 lossyScale() const;

  /// Rotates by Euler angles in degrees about the object's own axes (Space::Self) or the world's.
  void rotate(Vec3 degrees, Space space = Space::Self);
  /// Rotates about a world axis through a world point.
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  void translate(Vec3 delta, Space space = Space::Self);

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const;
  Vec3 inverseTransformDirection(Vec3 world) const;
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

  /// Re-parents; with `worldPositionStays` the world position, rotation and scale are kept.
  void setParent(Transform* parent, bool worldPositionStays = true);
  void setParent(Object* parent, bool worldPositionStays = true);

private:
  friend class Object;
  Object* owner_ = nullptr;
};

class Object {
public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object();

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;
  Transform transform;

  ObjectRef ref() { return ObjectRef(this); }
  SlotId id() const { return id_; }

  bool activeSelf() const { return activeSelf_; }
  /// True when this object and all its parents are active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates; components get enable/disable (and a first awake) as it changes.
  void setActive(bool active);

  Object* parent() const { return parent_; }
  const std::vector<Object*>& children() const { return children_; }
  /// A descendant by name, or a path of names separated by '/'; direct children first.
  Object* findChild(std::string_view path) const;
  /// The hierarchy path from the root, names separated by '/'.
  std::string path() const;
  /// The topmost ancestor (this object when it is a root).
  Object& root();

  /// Which loaded scene this object belongs to (see World::loadedScenes).
  int sceneHandle() const;
  bool isDestroyed() const { return destroyMarked_; }

  // Components
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const;
  template <class T>
  std::vector<T*> getComponents() const;
  /// On this object or a descendant, depth first in hierarchy order; inactive ones only when asked.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  /// On this object or one of its parents.
  template <class T>
  T* getComponentInParent() const;
  Component* getComponent(const TypeInfo& type) const;
  Component* getComponent(std::string_view typeName) const;

  /// Adds a component of a registered type; it is awoken at once when the object is active.
  template <class T>
  T* addComponent();
  Component* addComponent(const TypeInfo& type);

  // Messages. Every component of the receiving objects that has an operation of that name gets
  // it, enabled or not; objects that are not active in the hierarchy receive nothing.
  /// To this object; returns whether any component had the operation.
  bool sendMessage(std::string_view op, const Arg& arg = {});
  /// To this object and all its descendants, in hierarchy order.
  bool broadcastMessage(std::string_view op, const Arg& arg = {});
  /// To this object and each of its parents, up to the root.
  bool sendMessageUpwards(std::string_view op, const Arg& arg = {});

private:
  friend class World;
  friend class Transform;
  explicit Object(std::string n) : name(std::move(n)) { transform.owner_ = this; }
  void forEachInHierarchy(bool includeInactive, const std::function<bool(Object&)>& fn);
  void refreshActive(bool parentActive);
  void attachComponent(std::unique_ptr<Component> c, const TypeInfo& type);

  SlotId id_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the world adds the object
  bool destroyMarked_ = false;
  bool keepAlive_ = false;
  bool isTemplate_ = false;
  int scene_ = 0;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine

#include "engine/core/component.h"

namespace engine {

/// `dynamic_cast<T*>(c)` answered once per registered component type and then by a table: a
/// component's class is fixed by its registered type, so whether it is a T, and where its T part
/// lies, is the same for every component of that type. Per thread, so no lock is needed.
template <class T>
T* componentAs(Component* c) {
  constexpr std::ptrdiff_t unknown = PTRDIFF_MIN, notA = PTRDIFF_MIN + 1;
  thread_local std::vector<std::ptrdiff_t> offsets;
  const std::uint32_t id = c->typeId();
  if (id == 0) return dynamic_cast<T*>(c);
  if (id >= offsets.size()) offsets.resize(id + 1, unknown);
  std::ptrdiff_t& offset = offsets[id];
  if (offset == unknown) {
    T* t = dynamic_cast<T*>(c);
    offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : notA;
    return t;
  }
  return offset == notA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}

template <class T>
const T* componentAs(const Component* c) {
  return componentAs<const T>(const_cast<Component*>(c));
}

template <class T>
T* Object::getComponent() const {
  for (auto& c : components_)
    if (!c->isDestroyed())
      if (auto* t = componentAs<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponents() const {
  std::vector<T*> r;
  for (auto& c : components_)
    if (!c->isDestroyed())
      if (auto* t = componentAs<T>(c.get())) r.push_back(t);
  return r;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  const_cast<Object*>(this)->forEachInHierarchy(includeInactive, [&](Object& o) {
    found = o.getComponent<T>();
    return found == nullptr;
  });
  return found;
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> r;
  const_cast<Object*>(this)->forEachInHierarchy(includeInactive, [&](Object& o) {
    for (T* t : o.getComponents<T>()) r.push_back(t);
    return true;
  });
  return r;
}

template <class T>
T* Object::getComponentInParent() const {
  for (const Object* o = this; o; o = o->parent_)
    if (T* t = o->getComponent<T>()) return t;
  return nullptr;
}

template <class T>
T* Object::addComponent() {
  const TypeInfo* type = Registry::instance().find<T>();
  assert(type && "addComponent<T>(): T is not registered; add it to its module's registration list");
  return static_cast<T*>(addComponent(*type));
}

template <class T>
T* Component::getComponent() const {
  return owner_->getComponent<T>();
}

template <class T>
bool Ref<T>::accepts(Component* c) {
  return dynamic_cast<T*>(c) != nullptr;
}

}  // namespace engine
