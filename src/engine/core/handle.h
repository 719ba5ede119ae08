#pragma once
// Handles: references to objects and components that read as none once their target is
// destroyed. A handle is a slot index plus the generation the slot had when the handle was made,
// and the number of the world that made it: a handle kept past its world (in a class-level
// field) resolves to nothing in the next world rather than to whatever sits in its slot there.
#include <cstdint>

namespace engine {

class Object;
class Component;

struct SlotId {
  uint32_t index = 0;  // 0 is never a live slot
  uint32_t generation = 0;
  uint32_t world = 0;  // the serial of the world that made it
  bool operator==(const SlotId&) const = default;
};

/// A reference to an object; `get()` is null once the object is destroyed.
class ObjectRef {
public:
  ObjectRef() = default;
  ObjectRef(Object* object);  // NOLINT: implicit, like a pointer
  ObjectRef(Object& object) : ObjectRef(&object) {}  // NOLINT
  Object* get() const;
  Object* operator->() const { return get(); }
  Object& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& other) const { return id_ == other.id_; }
  bool operator==(const Object* other) const { return get() == other; }
  SlotId id() const { return id_; }
  static ObjectRef fromId(SlotId id) {
    ObjectRef r;
    r.id_ = id;
    return r;
  }

private:
  SlotId id_;
};

/// Untyped component reference; see `Ref<T>`.
class ComponentRefBase {
public:
  ComponentRefBase() = default;
  Component* getBase() const;
  void setBase(Component* c);
  SlotId id() const { return id_; }
  bool operator==(const ComponentRefBase& other) const { return id_ == other.id_; }

protected:
  SlotId id_;
};

/// A reference to a component of type T; `get()` is null once the component is destroyed.
template <class T>
class Ref : public ComponentRefBase {
public:
  Ref() = default;
  Ref(T* c) { setBase(c); }  // NOLINT: implicit, like a pointer
  T* get() const { return static_cast<T*>(getBase()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return getBase() != nullptr; }
  /// Accepts `c` when it is a T (used when references are read from files).
  static bool accepts(Component* c);
};

}  // namespace engine
