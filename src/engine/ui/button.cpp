/*
 * A button follows its pointer and turns a click into calls. Pointer down and up set pressed_ and
 * recolour the target graphic through refreshTint; a click on an active, interactable button goes
 * on to invokeClick, which runs the bound onClick calls and then the listeners. The tint is stored
 * on the graphic and multiplied in when its colour is asked for, so it must be refreshed when the
 * pressed or interactable state changes.
 */
#include "engine/ui/button.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {
constexpr const char* kArgTypeNames[] = {"none", "bool", "int", "float", "string", "object"};
constexpr const char* kTransitionNames[] = {"None", "ColorTint"};
}  // namespace

std::span<const char* const> enumNames(ButtonCall::ArgType) { return kArgTypeNames; }
std::span<const char* const> enumNames(Button::Transition) { return kTransitionNames; }

void ButtonCall::visitFields(FieldVisitor& v) {
  field(v, "target", target);
  field(v, "component", component);
  field(v, "op", op);
  field(v, "argType", argType);
  field(v, "boolValue", boolValue);
  field(v, "intValue", intValue);
  field(v, "floatValue", floatValue);
  field(v, "stringValue", stringValue);
  field(v, "objectValue", objectValue);
}

Arg ButtonCall::arg() const {
  switch (argType) {
    case ArgType::None: return {};
    case ArgType::Bool: return boolValue;
    case ArgType::Int: return intValue;
    case ArgType::Float: return floatValue;
    case ArgType::String: return stringValue;
    case ArgType::Object: return objectValue;
  }
  // Reached only when argType holds a value outside the enumerators; the call then gets the same
  // empty argument as for None.
  return {};
}

void Button::visitFields(FieldVisitor& v) {
  field(v, "interactable", interactable);
  field(v, "onClick", onClick);
  field(v, "transition", transition);
  field(v, "targetGraphic", targetGraphic);
  field(v, "normalColor", normalColor);
  field(v, "pressedColor", pressedColor);
  field(v, "disabledColor", disabledColor);
}

void Button::awake() {
  if (!targetGraphic) targetGraphic = getComponent<Graphic>();
  refreshTint(CanvasGroup::effectAt(object()).interactable);
}

void Button::onDisable() {
  // The event system skips disabled components, so a button disabled while held gets no
  // onPointerUp. Without this reset it would still look pressed when enabled again.
  pressed_ = false;
  refreshTint(CanvasGroup::effectAt(object()).interactable);
}

bool Button::isInteractable() const { return interactable && CanvasGroup::effectAt(object()).interactable; }

void Button::refreshTint(bool groupsInteractable) {
  Graphic* g = targetGraphic.get();
  if (!g || transition != Transition::ColorTint) return;
  // Disabled wins over pressed: a button locked while held shows disabledColor at once.
  g->tint = !(interactable && groupsInteractable) ? disabledColor : pressed_ ? pressedColor : normalColor;
}

int Button::addListener(std::function<void()> listener) {
  listeners_.push_back({nextListener_, std::move(listener)});
  // Ids count up from 1 and are not handed out again after a removal, so an old id cannot remove a
  // newer listener.
  return nextListener_++;
}

void Button::removeListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::removeAllListeners() { listeners_.clear(); }

void Button::invokeClick() {
  const std::string where = "Button on " + object().path();
  for (const ButtonCall& call : onClick) {
    Object* target = call.target.get();
    if (!target) {
      Log::once(Log::Level::Warning, where + ": onClick '" + call.op + "' has no target object");
      // A call that cannot be resolved is skipped alone; the later calls and the listeners still
      // run.
      continue;
    }
    const TypeInfo* only = nullptr;
    if (!call.component.empty()) {
      only = Registry::instance().find(call.component);
      if (!only) {
        Log::once(Log::Level::Warning, where + ": onClick names no component type '" + call.component + "'");
        continue;
      }
    }
    // The target's components as they are now; an operation may add or remove some.
    std::vector<Component*> components;
    for (const auto& c : target->components())
      if (!c->isDestroyed() && (!only || c->type().isA(*only))) components.push_back(c.get());
    bool found = false;
    // The |= does not short-circuit, so each collected component is offered the operation even
    // after one has accepted it.
    for (Component* c : components) found |= c->call(call.op, call.arg());
    if (!found)
      Log::once(Log::Level::Warning, where + ": onClick target " + target->path() + " has no operation '" + call.op + "'");
  }
  // Listeners may remove themselves or others; run the ones there at the click.
  const std::vector<Listener> now = listeners_;
  for (const Listener& l : now) {
    // Caught per listener, so that one throwing a standard exception does not keep the rest from
    // running.
    try {
      l.fn();
    } catch (const std::exception& e) {
      Log::error(where + ": a click listener threw: " + e.what());
    }
  }
}

void Button::onPointerDown(const PointerEvent&) {
  pressed_ = true;
  refreshTint(CanvasGroup::effectAt(object()).interactable);
}

void Button::onPointerUp(const PointerEvent&) {
  pressed_ = false;
  refreshTint(CanvasGroup::effectAt(object()).interactable);
}

void Button::onPointerClick(const PointerEvent&) {
  // Asked at the click, not at the press: a button locked between the two does nothing.
  if (isActiveAndEnabled() && isInteractable()) invokeClick();
}

}  // namespace engine
