#pragma once
// The list wrapper that the save file is written through: one member, "target", holding a list
// of records. It is written as compact JSON with every record's members in their declared order
// ({"target":[{"star":0,"death":0,"select":true},...]}) and read back by member name: members a
// record does not name keep their defaults, unknown ones are ignored, and a value of the wrong
// type makes the whole text unreadable.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/reflect/reflect.h"

namespace game {

namespace JsonRecords {
/// Compact JSON of the fields that `visit` walks, members in visiting order.
std::string write(const std::function<void(engine::FieldVisitor&)>& visit);
/// Fills the fields that `visit` walks from JSON text; false with `error` (the member's path and
/// what is wrong) when the text is not JSON, not an object, or a value has the wrong type.
bool read(std::string_view json, const std::function<void(engine::FieldVisitor&)>& visit, std::string& error);
}  // namespace JsonRecords

template <class T>
class Serialization {
public:
  std::vector<T> target;

  Serialization() = default;
  explicit Serialization(std::vector<T> list) : target(std::move(list)) {}

  /// The wrapped list.
  const std::vector<T>& ToList() const { return target; }

  void visitFields(engine::FieldVisitor& v) { engine::field(v, "target", target); }

  /// The compact JSON text of the wrapper.
  std::string ToJson() {
    return JsonRecords::write([this](engine::FieldVisitor& v) { visitFields(v); });
  }
  /// The wrapper read from JSON text, or nullopt with `error` when the text cannot be read.
  static std::optional<Serialization> FromJson(std::string_view json, std::string* error = nullptr) {
    Serialization s;
    std::string why;
    if (!JsonRecords::read(json, [&s](engine::FieldVisitor& v) { s.visitFields(v); }, why)) {
      if (error) *error = std::move(why);
      return std::nullopt;
    }
    return s;
  }
};

}  // namespace game
