#pragma once
// The registry of component types: name to factory, a field visitor per component (scene files,
// copies from a template, state dumps) and a table of operations callable by name (messages,
// animation events, button bindings).
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Component;
struct TypeInfo;

/// The optional argument of a message, a delayed call or a bound operation.
using Arg = std::variant<std::monostate, bool, int, float, std::string, ObjectRef>;

/// Walks the reflected fields of a component or a plain record. Readers fill them, writers
/// record them. List elements are visited with a null name.
class FieldVisitor {
public:
  virtual ~FieldVisitor() = default;
  virtual void visit(const char* name, bool& v) = 0;
  virtual void visit(const char* name, int& v) = 0;
  virtual void visit(const char* name, float& v) = 0;
  virtual void visit(const char* name, std::string& v) = 0;
  virtual void visit(const char* name, Vec2& v) = 0;
  virtual void visit(const char* name, Vec3& v) = 0;
  virtual void visit(const char* name, Vec4& v) = 0;
  virtual void visit(const char* name, ObjectRef& v) = 0;
  /// A component reference; `accepts` says whether a found component has the field's type.
  virtual void visitComponent(const char* name, ComponentRefBase& v, bool (*accepts)(Component*),
                              const char* typeName) = 0;
  /// A whole number that must lie in [lo, hi] (a count or a size that content sets): a reader
  /// reports a value outside it and keeps the nearest bound.
  virtual void visitBounded(const char* name, int& v, int lo, int hi) {
    visit(name, v);
    v = std::clamp(v, lo, hi);
  }
  /// An enumeration stored as its index into `names`.
  virtual void visitEnum(const char* name, int& v, std::span<const char* const> names) = 0;
  /// Starts a list that has `size` elements now; returns the size it must have (a reader may
  /// change it; a fixed-size array passes `fixed`). Elements follow, then `endList`.
  virtual size_t beginList(const char* name, size_t size, bool fixed) = 0;
  virtual void endList() = 0;
  /// A nested plain record; its fields follow, then `endRecord`. Returns false to skip it.
  virtual bool beginRecord(const char* name) = 0;
  virtual void endRecord() = 0;
};

template <class T>
concept FieldRecord = requires(T& t, FieldVisitor& v) { t.visitFields(v); };

template <class T>
concept EnumWithNames = std::is_enum_v<T> && requires(T e) { enumNames(e); };

/// Visits one field of any supported type (scalars, vectors, references, enums with an
/// `enumNames(E)` function, records with `visitFields`, vectors and arrays of these).
template <class T>
void field(FieldVisitor& v, const char* name, T& value);

template <class T>
void field(FieldVisitor& v, const char* name, std::vector<T>& list) {
  list.resize(v.beginList(name, list.size(), false));
  for (auto& e : list) field(v, nullptr, e);
  v.endList();
}

template <class T, size_t N>
void field(FieldVisitor& v, const char* name, std::array<T, N>& list) {
  v.beginList(name, N, true);
  for (auto& e : list) field(v, nullptr, e);
  v.endList();
}

template <class T>
void field(FieldVisitor& v, const char* name, T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                std::is_same_v<T, std::string> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                std::is_same_v<T, Vec4> || std::is_same_v<T, ObjectRef>) {
    v.visit(name, value);
  } else if constexpr (std::is_base_of_v<ComponentRefBase, T>) {
    v.visitComponent(name, value, &T::accepts, "component");
  } else if constexpr (EnumWithNames<T>) {
    int i = static_cast<int>(value);
    v.visitEnum(name, i, enumNames(value));
    value = static_cast<T>(i);
  } else if constexpr (FieldRecord<T>) {
    if (v.beginRecord(name)) {
      value.visitFields(v);
      v.endRecord();
    }
  } else {
    static_assert(sizeof(T) == 0, "field(): unsupported field type; give records a visitFields(FieldVisitor&)");
  }
}

/// A whole-number field bounded to [lo, hi]: a count or size that decides how much is made or
/// how a picture is divided, so that content cannot ask for a billion particles or zero cells.
inline void fieldBounded(FieldVisitor& v, const char* name, int& value, int lo, int hi) {
  v.visitBounded(name, value, lo, hi);
}

/// Converts a message argument to an operation's parameter type (numbers convert freely). Returns
/// a value, also for reference parameters (`const std::string&` binds to the returned string).
template <class P>
std::decay_t<P> argAs(const Arg& a) {
  using D = std::decay_t<P>;
  if constexpr (std::is_same_v<D, bool>) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i != 0;
    return false;
  } else if constexpr (std::is_same_v<D, int> || std::is_enum_v<D>) {
    int r = 0;
    if (auto* i = std::get_if<int>(&a)) r = *i;
    else if (auto* f = std::get_if<float>(&a)) r = static_cast<int>(*f);
    else if (auto* b = std::get_if<bool>(&a)) r = *b;
    return static_cast<D>(r);
  } else if constexpr (std::is_same_v<D, float>) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    return 0.0f;
  } else if constexpr (std::is_same_v<D, std::string>) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    return {};
  } else if constexpr (std::is_same_v<D, ObjectRef>) {
    if (auto* o = std::get_if<ObjectRef>(&a)) return *o;
    return {};
  } else {
    static_assert(sizeof(D) == 0, "argAs(): unsupported operation parameter type");
  }
}

/// An operation callable by name on a component.
using Operation = std::function<void(Component&, const Arg&)>;

struct TypeInfo {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::map<std::string, Operation, std::less<>> ops;
  const TypeInfo* base = nullptr;
  /// Fresh at each registration (never 0), so that a replaced type gets a new one.
  std::uint32_t id = 0;

  /// The operation `name` of this type or of a base type, or null.
  const Operation* findOp(std::string_view opName) const;
  /// Whether this type is `other` or derives from it.
  bool isA(const TypeInfo& other) const;
};

template <class T>
class TypeBuilder;

/// The one registry of component types. Types are added by one explicit list per module.
class Registry {
public:
  static Registry& instance();

  /// Adds (or replaces) the type T under `name`.
  template <class T>
  TypeBuilder<T> add(std::string name);

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  template <class T>
  const TypeInfo* find() const {
    return find(std::type_index(typeid(T)));
  }
  std::vector<const TypeInfo*> all() const;

private:
  TypeInfo& slot(std::string name, std::type_index type);
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
class TypeBuilder {
public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// Registers a member function with no parameter or one parameter as operation `name`.
  template <class R, class C>
  TypeBuilder& op(const std::string& name, R (C::*fn)()) {
    info_.ops[name] = [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); };
    return *this;
  }
  template <class R, class C, class P>
  TypeBuilder& op(const std::string& name, R (C::*fn)(P)) {
    info_.ops[name] = [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(argAs<P>(a)); };
    return *this;
  }
  /// Registers any callable taking (T&, const Arg&).
  TypeBuilder& op(const std::string& name, std::function<void(T&, const Arg&)> fn) {
    info_.ops[name] = [fn = std::move(fn)](Component& c, const Arg& a) { fn(static_cast<T&>(c), a); };
    return *this;
  }
  /// Declares that T derives from the registered type B: B's operations apply to T too.
  template <class B>
  TypeBuilder& base() {
    const TypeInfo* b = Registry::instance().find<B>();
    assert(b && "TypeBuilder::base(): register the base type before the derived one");
    info_.base = b;
    return *this;
  }

private:
  TypeInfo& info_;
};

template <class T>
TypeBuilder<T> Registry::add(std::string name) {
  TypeInfo& info = slot(std::move(name), std::type_index(typeid(T)));
  info.create = [] { return std::unique_ptr<Component>(new T()); };
  return TypeBuilder<T>(info);
}

}  // namespace engine
