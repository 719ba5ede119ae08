/*
 * Carries named fields between C++ values and a JSON tree, with one class writing and one reading.
 * Both keep a stack whose top is the open container: objects address fields by name, arrays by
 * position, so the name given for a list element is ignored. A field absent from the document
 * keeps its value, and problems go to ctx_.error with the field's path instead of stopping the
 * read. Begin and end calls must balance; finish then reports the leftover keys of the top object.
 */
#include "engine/reflect/json_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <cstdio>

#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {

// ---- writer ----

JsonFieldWriter::JsonFieldWriter(Json& out, RefStyle style) : style_(style) {
  if (!out.is_object()) out = Json::object();
  stack_.push_back(&out);
}

// The result refers into the tree, and beginList and beginRecord keep its address on the stack. A
// nested container must therefore be closed before its parent gets another entry, since push_back
// may move the array's elements.
Json& JsonFieldWriter::put(const char* name, Json value) {
  Json& top = *stack_.back();
  if (top.is_array()) {
    top.push_back(std::move(value));
    return top.back();
  }
  return top[name] = std::move(value);
}

void JsonFieldWriter::visit(const char* name, ObjectRef& v) {
  Object* o = v.get();
  if (!o) put(name, nullptr);
  else if (style_ == RefStyle::Handles) put(name, Json::array({v.id().index, v.id().generation}));
  else put(name, o->path());
}

void JsonFieldWriter::visitComponent(const char* name, ComponentRefBase& v, bool (*)(Component*), const char*) {
  Component* c = v.getBase();
  if (!c) put(name, nullptr);
  else if (style_ == RefStyle::Handles) put(name, Json::array({v.id().index, v.id().generation}));
  else put(name, c->object().path() + ":" + c->type().name);
}

void JsonFieldWriter::visitEnum(const char* name, int& v, std::span<const char* const> names) {
  if (v >= 0 && static_cast<size_t>(v) < names.size()) put(name, names[v]);
  else put(name, v);
}

size_t JsonFieldWriter::beginList(const char* name, size_t size, bool) {
  stack_.push_back(&put(name, Json::array()));
  return size;
}

bool JsonFieldWriter::beginRecord(const char* name) {
  stack_.push_back(&put(name, Json::object()));
  return true;
}

// ---- reader ----

JsonFieldReader::JsonFieldReader(const Json& in, FieldReadContext& ctx) : ctx_(ctx) {
  stack_.push_back(Frame{&in, "", 0, {}});
}

void JsonFieldReader::bad(const std::string& field, const std::string& problem) {
  if (ctx_.error) ctx_.error(field, problem);
}

// Finds the value for one visit and sets `fieldPath`, such as "items[2].name", for messages. Under
// a null node nothing is found, so the contents of a missing container keep their values. An array
// moves on by one position with each call, even past its end. In an object a found name goes into
// `used` before its type is checked, so a value of the wrong type is not reported as unknown too.
const Json* JsonFieldReader::take(const char* name, std::string& fieldPath) {
  Frame& f = stack_.back();
  if (!f.node) return nullptr;
  if (f.node->is_array()) {
    fieldPath = f.path + "[" + std::to_string(f.next) + "]";
    if (f.next >= f.node->size()) {
      ++f.next;
      return nullptr;
    }
    return &(*f.node)[f.next++];
  }
  fieldPath = f.path.empty() ? name : f.path + "." + name;
  auto it = f.node->find(name);
  if (it == f.node->end()) return nullptr;
  f.used.emplace_back(name);
  return &*it;
}

void JsonFieldReader::visit(const char* name, bool& v) {
  std::string p;
  if (const Json* j = take(name, p)) {
    if (j->is_boolean()) v = j->get<bool>();
    else if (j->is_number_integer()) v = j->get<int>() != 0;
    else bad(p, "expected true or false");
  }
}

namespace {
// The JSON value as an int when it is a whole number an int holds.
std::optional<int> wholeNumber(const Json& j) {
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (j.is_number_integer()) {
    const bool fits = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(hi)
                                             : j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
    return fits ? std::optional<int>(static_cast<int>(j.get<int64_t>())) : std::nullopt;
  }
  if (!j.is_number_float()) return std::nullopt;
  const double d = j.get<double>();
  // The negated range test also turns away NaN, and it comes before the cast, which is undefined
  // for values out of range. 3.0 gives 3; 3.5 differs from its floor and gives nothing.
  if (!(d >= lo && d <= hi) || d != std::floor(d)) return std::nullopt;
  return static_cast<int>(d);
}
}  // namespace

void JsonFieldReader::visit(const char* name, int& v) {
  std::string p;
  if (const Json* j = take(name, p)) {
    if (const std::optional<int> n = wholeNumber(*j)) v = *n;
    else if (j->is_number()) bad(p, j->dump() + " is out of range for a whole number");
    else bad(p, "expected a whole number");
  }
}

// Unlike the plain int visit, this moves a number out of range to the nearest bound as well as
// reporting it. With 0 to 10, 12 gives 10 and -3 gives 0; 3.5 is only reported, while 10.5 lies
// outside and gives 10.
void JsonFieldReader::visitBounded(const char* name, int& v, int lo, int hi) {
  std::string p;
  const Json* j = take(name, p);
  if (!j) return;
  if (!j->is_number()) {
    bad(p, "expected a whole number");
    return;
  }
  const std::optional<int> n = wholeNumber(*j);
  if (n && *n >= lo && *n <= hi) {
    v = *n;
    return;
  }
  const double d = j->get<double>();
  if (d > lo && d < hi) {  // a fraction inside the range
    bad(p, "expected a whole number");
    return;
  }
  v = d <= lo ? lo : hi;
  bad(p, j->dump() + " is outside " + std::to_string(lo) + " to " + std::to_string(hi) + "; using " + std::to_string(v));
}

void JsonFieldReader::visit(const char* name, float& v) {
  std::string p;
  if (const Json* j = take(name, p)) {
    if (j->is_number()) v = j->get<float>();
    else bad(p, "expected a number");
  }
}

void JsonFieldReader::visit(const char* name, std::string& v) {
  std::string p;
  if (const Json* j = take(name, p)) {
    if (j->is_string()) v = j->get<std::string>();
    else bad(p, "expected a string");
  }
}

// Takes "#rrggbb" or "#rrggbbaa" and leaves `out` alone on false. "#ff8800" gives 255, 136, 0 and
// the preset alpha 255, so about (1, 0.533, 0, 1).
bool parseHexColor(const std::string& s, Vec4& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  unsigned c[4] = {0, 0, 0, 255};
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    const std::string byte = s.substr(1 + i * 2, 2);
    // stoul alone would accept a sign or a space, as in "+f", and throw when there are no digits,
    // so both characters are checked first.
    if (!std::all_of(byte.begin(), byte.end(), ::isxdigit)) return false;
    c[i] = static_cast<unsigned>(std::stoul(byte, nullptr, 16));
  }
  out = Vec4(c[0], c[1], c[2], c[3]) / 255.0f;
  return true;
}

void JsonFieldReader::vec(const char* name, float* out, int n) {
  std::string p;
  const Json* j = take(name, p);
  if (!j) return;
  if (n == 4 && j->is_string()) {
    Vec4 c;
    if (parseHexColor(j->get<std::string>(), c)) {
      for (int i = 0; i < 4; ++i) out[i] = c[i];
    } else {
      bad(p, "expected a colour such as \"#ff8800\" or [r, g, b, a]");
    }
    return;
  }
  // A colour may omit its alpha; a vector must have all its components.
  const bool ok = j->is_array() && (static_cast<int>(j->size()) == n || (n == 4 && j->size() == 3)) &&
                  std::all_of(j->begin(), j->end(), [](const Json& e) { return e.is_number(); });
  if (!ok) {
    bad(p, "expected " + std::to_string(n) + " numbers");
    return;
  }
  // When a colour has three numbers the loop ends before out[3], so the alpha keeps the value it
  // had. The elements were all checked above, so a bad list changes nothing.
  for (size_t i = 0; i < j->size(); ++i) out[i] = (*j)[i].get<float>();
}

namespace {
// A handle written as [index, generation] (copies inside one world) names a slot of the
// current world.
SlotId handleIn(const Json& j) {
  return SlotId{j[0].get<uint32_t>(), j[1].get<uint32_t>(), World::exists() ? World::current().serial() : 0};
}
}  // namespace

void JsonFieldReader::visit(const char* name, ObjectRef& v) {
  std::string p;
  const Json* j = take(name, p);
  if (!j) return;
  if (j->is_null()) v = {};
  else if (j->is_string()) {
    // The path is not resolved here: the callback gets the address of `v`, with null in the places
    // where visitComponent passes its own reference and filter.
    if (ctx_.pathRef) ctx_.pathRef(j->get<std::string>(), &v, nullptr, nullptr, p);
  } else if (j->is_array() && j->size() == 2 && (*j)[0].is_number_unsigned()) {
    SlotId id = handleIn(*j);
    v = ObjectRef::fromId(ctx_.remap ? ctx_.remap(id, false) : id);
  } else {
    bad(p, "expected an object path such as \"Map/Player\" or null");
  }
}

void JsonFieldReader::visitComponent(const char* name, ComponentRefBase& v, bool (*accepts)(Component*), const char*) {
  std::string p;
  const Json* j = take(name, p);
  if (!j) return;
  if (j->is_null()) v.setBase(nullptr);
  else if (j->is_string()) {
    if (ctx_.pathRef) ctx_.pathRef(j->get<std::string>(), nullptr, &v, accepts, p);
  } else if (j->is_array() && j->size() == 2 && (*j)[0].is_number_unsigned()) {
    SlotId id = handleIn(*j);
    // The second argument tells remap that the handle names a component; the ObjectRef visit
    // passes false. The id is then resolved in the current world, and without a world the
    // reference becomes null.
    if (ctx_.remap) id = ctx_.remap(id, true);
    v.setBase(World::exists() ? World::current().resolveComponent(id) : nullptr);
  } else {
    bad(p, "expected an object path such as \"Map/Player\" or null");
  }
}

void JsonFieldReader::visitEnum(const char* name, int& v, std::span<const char* const> names) {
  std::string p;
  const Json* j = take(name, p);
  if (!j) return;
  if (j->is_string()) {
    auto it = std::find(names.begin(), names.end(), j->get<std::string>());
    if (it != names.end()) {
      v = static_cast<int>(it - names.begin());
      return;
    }
  } else if (j->is_number_integer()) {
    const int i = j->get<int>();
    if (i >= 0 && static_cast<size_t>(i) < names.size()) {
      v = i;
      return;
    }
  }
  std::string list;
  for (const char* n : names) list += std::string(list.empty() ? "" : ", ") + n;
  bad(p, "expected one of: " + list);
}

// A list that is absent or of the wrong type still pushes a frame, with a null node, so that
// endList has one to pop; the size is then the caller's. A fixed list keeps the caller's size too:
// with 3 expected and 2 found, the third visit finds nothing and leaves its element as it was.
size_t JsonFieldReader::beginList(const char* name, size_t size, bool fixed) {
  std::string p;
  const Json* j = take(name, p);
  if (j && !j->is_array()) {
    bad(p, "expected a list");
    j = nullptr;
  }
  stack_.push_back(Frame{j, p, 0, {}});
  if (!j) return size;
  if (fixed && j->size() != size)
    bad(p, "expected a list of " + std::to_string(size) + " elements, found " + std::to_string(j->size()));
  return fixed ? size : j->size();
}

void JsonFieldReader::endList() { stack_.pop_back(); }

// Returns true even for a missing record: its fields are then visited against a null node, and
// endRecord must still follow to pop the frame.
bool JsonFieldReader::beginRecord(const char* name) {
  std::string p;
  const Json* j = take(name, p);
  if (j && !j->is_object()) {
    bad(p, "expected an object of fields");
    j = nullptr;
  }
  stack_.push_back(Frame{j, p, 0, {}});
  return true;
}

void JsonFieldReader::endRecord() {
  reportUnknown(stack_.back(), {});
  stack_.pop_back();
}

void JsonFieldReader::reportUnknown(Frame& f, const std::vector<std::string>& ignored) {
  if (!f.node || !f.node->is_object()) return;
  for (auto it = f.node->begin(); it != f.node->end(); ++it) {
    const std::string& k = it.key();
    if (std::find(f.used.begin(), f.used.end(), k) != f.used.end()) continue;
    if (std::find(ignored.begin(), ignored.end(), k) != ignored.end()) continue;
    bad(f.path.empty() ? k : f.path + "." + k, "unknown field");
  }
}

// Looks at the bottom frame, which balanced calls leave in place. The ignored keys apply to the
// top object only, since endRecord passes an empty list for nested records.
void JsonFieldReader::finish(const std::vector<std::string>& ignoredKeys) { reportUnknown(stack_.front(), ignoredKeys); }

}  // namespace engine
