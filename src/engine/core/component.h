#pragma once
// Components: behaviour attached to an object. The world calls the lifecycle steps:
//   awake      once, when the component exists on an object that is active in the hierarchy
//              (at creation, or at the object's first activation)
//   onEnable   each time it becomes enabled on an active object
//   start      once, before its first update, in the first frame it is enabled on an active object
//   update     every frame while enabled on an active object, in creation order
//   onDisable  each time it stops being enabled on an active object (also before destruction)
//   onDestroy  when it is destroyed (only if it was awoken)
#include <string_view>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/reflect/reflect.h"

namespace engine {

class Object;
class Transform;

class Component {
public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  Object& object() const { return *owner_; }
  Transform& transform() const;
  const TypeInfo& type() const { return *type_; }
  SlotId id() const { return id_; }
  /// The id of the registered type this component was made as (see TypeInfo::id).
  std::uint32_t typeId() const { return typeId_; }

  bool enabled() const { return enabled_; }
  /// Enables or disables; onEnable/onDisable follow when the object is active.
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyMarked_; }

  /// Reflected fields, in their declared order.
  virtual void visitFields(FieldVisitor&) {}

  /// Calls this component's operation `op` now; returns false when it has none of that name.
  bool call(std::string_view op, const Arg& arg = {});

  /// Calls operation `op` after `delay` seconds of scaled game time, in the routine phase.
  void invoke(std::string_view op, float delay, const Arg& arg = {});
  /// Calls `op` after `delay`, then every `interval` seconds until cancelled.
  void invokeRepeating(std::string_view op, float delay, float interval);
  bool isInvoking(std::string_view op) const;
  /// Cancels every pending delayed call of this component, or those of one operation.
  void cancelInvoke();
  void cancelInvoke(std::string_view op);

  /// Runs `r` until its first wait now, then in each frame's routine phase. Returns an id.
  int startRoutine(Routine r);
  void stopRoutine(int id);
  void stopAllRoutines();

  template <class T>
  T* getComponent() const;

protected:
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  /// A class that keeps this empty step is taken off the world's update list after its first
  /// call, so that the many components without a per-frame step cost nothing per frame.
  virtual void update() { updateless_ = true; }
  virtual void onDisable() {}
  virtual void onDestroy() {}

private:
  friend class World;
  friend class Object;
  Object* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  std::uint32_t typeId_ = 0;
  SlotId id_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // onEnable called and onDisable not yet
  bool destroyMarked_ = false;
  bool inStartQueue_ = false;
  bool updateless_ = false;  // its class has no per-frame step of its own
};

}  // namespace engine
