#pragma once
// Animatable properties: a name that clips use ("Transform.localPosition", "Image.color") bound to
// a setter on a component type. Each module adds the properties of its own components in its
// registration list, so the animation module never includes them:
//
//   AnimProperties::add<CanvasGroup>("CanvasGroup.alpha", [](CanvasGroup& g, float a) { g.alpha = a; });
//
// The setter's second parameter fixes the kind of value the property takes: float, Vec2, Vec3,
// Color, bool or std::string. Its first parameter is the component type looked up on the animated
// object, or Object or Transform for the object itself.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

enum class AnimValueKind { Float, Vec2, Vec3, Color, Bool, Text };

/// The value of a curve at one time: numbers (flags as 0 or 1) in `number`, names in `text`.
struct AnimSample {
  Vec4 number{0.0f};
  std::string text;
};

struct AnimProperty {
  std::string name;
  AnimValueKind kind = AnimValueKind::Float;
  /// Writes the sample on `target`; returns false when the target has no component to write.
  std::function<bool(Object& target, const AnimSample& value)> set;
};

namespace detail {
template <class F>
struct SetterValue : SetterValue<decltype(&F::operator())> {};
template <class C, class R, class T, class V>
struct SetterValue<R (C::*)(T, V) const> {
  using type = std::decay_t<V>;
};
template <class C, class R, class T, class V>
struct SetterValue<R (C::*)(T, V)> {
  using type = std::decay_t<V>;
};
template <class R, class T, class V>
struct SetterValue<R (*)(T, V)> {
  using type = std::decay_t<V>;
};

template <class V>
constexpr AnimValueKind kindOf() {
  if constexpr (std::is_same_v<V, float>) return AnimValueKind::Float;
  else if constexpr (std::is_same_v<V, Vec2>) return AnimValueKind::Vec2;
  else if constexpr (std::is_same_v<V, Vec3>) return AnimValueKind::Vec3;
  else if constexpr (std::is_same_v<V, Vec4>) return AnimValueKind::Color;
  else if constexpr (std::is_same_v<V, bool>) return AnimValueKind::Bool;
  else if constexpr (std::is_same_v<V, std::string>) return AnimValueKind::Text;
  else static_assert(sizeof(V) == 0, "AnimProperties::add(): the setter must take float, Vec2, Vec3, Color, bool or std::string");
}

template <class V>
V valueOf(const AnimSample& s) {
  if constexpr (std::is_same_v<V, float>) return s.number.x;
  else if constexpr (std::is_same_v<V, Vec2>) return Vec2(s.number);
  else if constexpr (std::is_same_v<V, Vec3>) return Vec3(s.number);
  else if constexpr (std::is_same_v<V, Vec4>) return s.number;
  else if constexpr (std::is_same_v<V, bool>) return s.number.x >= 0.5f;
  else return s.text;
}

template <class Target>
Target* targetOf(Object& o) {
  if constexpr (std::is_same_v<Target, Object>) return &o;
  else if constexpr (std::is_same_v<Target, Transform>) return &o.transform;
  else return o.getComponent<Target>();
}
}  // namespace detail

namespace AnimProperties {
/// Adds or replaces a property; clips loaded afterwards can animate it. Call from a module's
/// registration list, before content is loaded.
void addProperty(AnimProperty property);
/// The property of that name, or null. The pointer stays valid for the run, also when the
/// property is replaced.
const AnimProperty* find(std::string_view name);

/// Adds a property written by `set(Target&, V)`; see the top of this file.
template <class Target, class F>
void add(std::string name, F set) {
  using V = typename detail::SetterValue<F>::type;
  AnimProperty p;
  p.name = std::move(name);
  p.kind = detail::kindOf<V>();
  p.set = [set = std::move(set)](Object& o, const AnimSample& s) {
    Target* t = detail::targetOf<Target>(o);
    if (!t) return false;
    set(*t, detail::valueOf<V>(s));
    return true;
  };
  addProperty(std::move(p));
}
}  // namespace AnimProperties

/// The name of a value kind, for messages ("a colour").
const char* animKindName(AnimValueKind kind);

}  // namespace engine
