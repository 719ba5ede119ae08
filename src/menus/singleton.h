#pragma once
// The single-instance accessor: `T::Instance()` finds the one T of the loaded scenes or makes it
// on a new object kept alive across scene loads, named "(Singleton) " + T's type name. Once any
// T has been destroyed (normally at program exit) it yields null from then on.
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace game {

template <class T>
class Singleton : public engine::Component {
public:
  /// The one T, found or made; null (with a warning) once a T has been destroyed, or when no
  /// world exists. With more than one T in the scenes it logs an error and returns the first.
  static T* Instance();

  /// Forgets the instance and the destroyed flag, as at program start: for a new world in the
  /// same process.
  static void resetClassState() {
    std::lock_guard<std::recursive_mutex> hold(_lock);
    _instance = {};
    applicationIsQuitting = false;
  }
  /// Visits the class-level fields by name, for the program-state dump (the lock is no state).
  static void visitClassState(engine::FieldVisitor& v) {
    v.visitComponent("_instance", _instance, &engine::Ref<T>::accepts, "component");
    engine::field(v, "applicationIsQuitting", applicationIsQuitting);
  }

protected:
  void onDestroy() override { applicationIsQuitting = true; }

private:
  static std::string typeName() {
    const engine::TypeInfo* type = engine::Registry::instance().find<T>();
    return type ? type->name : typeid(T).name();
  }
  static T* live() {
    auto* t = dynamic_cast<T*>(_instance.getBase());
    return t && !t->isDestroyed() ? t : nullptr;
  }

  static inline thread_local engine::ComponentRefBase _instance;
  // Recursive: a T that asks for its own instance while it is being made must not deadlock.
  static inline thread_local std::recursive_mutex _lock;
  static inline thread_local bool applicationIsQuitting = false;
};

template <class T>
T* Singleton<T>::Instance() {
  if (applicationIsQuitting) {
    engine::Log::warning("[Singleton] Instance '" + typeName() +
                         "' already destroyed on application quit. Won't create again - returning null.");
    return nullptr;
  }
  if (!engine::World::exists()) return nullptr;
  std::lock_guard<std::recursive_mutex> hold(_lock);
  if (T* t = live()) return t;
  engine::World& w = engine::world();
  T* found = w.findObjectOfType<T>();
  _instance.setBase(found);
  if (w.findObjectsOfType<T>().size() > 1) {
    engine::Log::error(
        "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopenning the "
        "scene might fix it.");
    return found;
  }
  if (!found) {
    engine::Object& o = w.createObject("(Singleton) " + typeName());
    found = o.addComponent<T>();
    _instance.setBase(found);
    w.keepAlive(o);
  }
  return found;
}

}  // namespace game
