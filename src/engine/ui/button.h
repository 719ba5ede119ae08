#pragma once
// The standard button: a click runs the operations bound to it in the scene file (an operation
// name with an optional argument, on a target object) and then the listeners added in code.
// A button that is not interactable, or that lies below a canvas group that is not, ignores
// clicks. While pressed it tints its target graphic.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/event_system.h"

namespace engine {

class Graphic;

/// One bound call: operation `op` on the components of `target` (only those of type
/// `component` when it is named), with an argument of the kind `argType` names.
struct ButtonCall {
  enum class ArgType { None, Bool, Int, Float, String, Object };

  ObjectRef target;
  std::string component;
  std::string op;
  ArgType argType = ArgType::None;
  bool boolValue = false;
  int intValue = 0;
  float floatValue = 0.0f;
  std::string stringValue;
  ObjectRef objectValue;

  void visitFields(FieldVisitor& v);
  Arg arg() const;
};

std::span<const char* const> enumNames(ButtonCall::ArgType);

class Button : public Component, public PointerHandler {
public:
  enum class Transition { None, ColorTint };

  bool interactable = true;
  std::vector<ButtonCall> onClick;
  Transition transition = Transition::ColorTint;
  /// The graphic tinted by the transition; the object's own graphic when not set.
  Ref<Graphic> targetGraphic;
  Color normalColor{1.0f};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1.0f};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

  void visitFields(FieldVisitor& v) override;

  /// Adds a listener run after the bound calls on every click; returns an id for removal.
  int addListener(std::function<void()> listener);
  void removeListener(int id);
  void removeAllListeners();
  /// Runs the click action now (bound calls in order, then listeners), interactable or not.
  void invokeClick();

  /// Interactable itself and under no canvas group that says otherwise.
  bool isInteractable() const;

  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void onPointerClick(const PointerEvent& e) override;

  /// Applies the transition colour for the current state; `groupsInteractable` says what the
  /// canvas groups above allow (the layout pass knows it, and calls this every frame).
  void refreshTint(bool groupsInteractable);

protected:
  void awake() override;
  void onDisable() override;

private:
  struct Listener {
    int id;
    std::function<void()> fn;
  };
  std::vector<Listener> listeners_;
  int nextListener_ = 1;
  bool pressed_ = false;
};

std::span<const char* const> enumNames(Button::Transition);

}  // namespace engine
