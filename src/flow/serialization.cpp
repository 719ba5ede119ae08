/*
 * Turns a set of visited fields into JSON text and back. The caller passes a function that walks
 * its fields; write runs it with a Writer that builds a JSON tree, read runs it with a Reader over
 * the parsed text. Both visitors keep a stack of the open lists and records, and the top entry
 * decides where the next value goes or comes from. Each begin call must therefore be paired with
 * its end call. Reading goes on after a wrong value, but the first problem makes the whole read
 * fail.
 */
#include "flow/serialization.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace game {
namespace {

using OrderedJson = nlohmann::ordered_json;
using engine::FieldVisitor;

// Writes plain records: numbers, booleans, strings, lists and nested records. The save file
// holds nothing else, so the other field kinds are left out rather than guessed at.
class Writer final : public FieldVisitor {
public:
  // The root object stays at the bottom of the stack, so put has a container even outside any list
  // or record.
  explicit Writer(OrderedJson& root) { stack_.push_back(&root); }

  void visit(const char* name, bool& v) override { put(name, v); }
  void visit(const char* name, int& v) override { put(name, v); }
  void visit(const char* name, float& v) override { put(name, v); }
  void visit(const char* name, std::string& v) override { put(name, v); }
  void visit(const char*, engine::Vec2&) override {}
  void visit(const char*, engine::Vec3&) override {}
  void visit(const char*, engine::Vec4&) override {}
  void visit(const char*, engine::ObjectRef&) override {}
  void visitComponent(const char*, engine::ComponentRefBase&, bool (*)(engine::Component*), const char*) override {}
  // An enum is stored as its number, not its name, so reordering its values changes what stored
  // text means.
  void visitEnum(const char* name, int& v, std::span<const char* const>) override { put(name, v); }
  // The stacked pointer leads into the parent's storage. It stays valid because only the innermost
  // container grows while it is open; a sibling, which could move the storage, is added after
  // endList or endRecord has popped the pointer.
  size_t beginList(const char* name, size_t size, bool) override {
    stack_.push_back(&put(name, OrderedJson::array()));
    return size;
  }
  void endList() override { stack_.pop_back(); }
  bool beginRecord(const char* name) override {
    stack_.push_back(&put(name, OrderedJson::object()));
    return true;
  }
  void endRecord() override { stack_.pop_back(); }

private:
  // Adds the value to the innermost open container and returns the stored element, so that the
  // begin methods can open it. In a list the name is ignored and the value appended; in an object
  // it is set under the name, and a name visited twice keeps one member with the later value.
  OrderedJson& put(const char* name, OrderedJson value) {
    OrderedJson& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return top.back();
    }
    return top[name] = std::move(value);
  }
  std::vector<OrderedJson*> stack_;
};

// Reads by member name; keeps the first problem with the path of the member it concerns.
class Reader final : public FieldVisitor {
public:
  // The empty path makes a top-level member read as "target" in errors, with no leading dot.
  explicit Reader(const nlohmann::json& root) { stack_.push_back({&root, "", 0}); }

  const std::string& error() const { return error_; }

  void visit(const char* name, bool& v) override {
    std::string path;
    if (const nlohmann::json* j = take(name, path)) {
      if (j->is_boolean()) v = j->get<bool>();
      else bad(path, "expected true or false");
    }
  }
  // Accepts a number with a fraction part of zero, so 3.0 reads as 3 while 2.5 is refused. A
  // refused value leaves the field as it was.
  void visit(const char* name, int& v) override {
    std::string path;
    if (const nlohmann::json* j = take(name, path)) {
      if (!j->is_number()) return bad(path, "expected a whole number");
      const double d = j->get<double>();
      if (j->is_number_integer()) {
        // Unsigned values are compared as unsigned: 18446744073709551615 taken as a signed 64-bit
        // number would become -1 and pass the range test.
        const bool inRange = j->is_number_unsigned()
                                 ? j->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int>::max())
                                 : j->get<int64_t>() >= std::numeric_limits<int>::min() &&
                                       j->get<int64_t>() <= std::numeric_limits<int>::max();
        if (!inRange) return bad(path, "whole number out of range");
        v = static_cast<int>(j->get<int64_t>());
      } else if (std::floor(d) == d && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()) {
        v = static_cast<int>(d);
      } else {
        bad(path, "expected a whole number");
      }
    }
  }
  void visit(const char* name, float& v) override {
    std::string path;
    if (const nlohmann::json* j = take(name, path)) {
      // Whole numbers are accepted as well, so 1 reads as 1.0.
      if (j->is_number()) v = j->get<float>();
      else bad(path, "expected a number");
    }
  }
  void visit(const char* name, std::string& v) override {
    std::string path;
    if (const nlohmann::json* j = take(name, path)) {
      if (j->is_string()) v = j->get<std::string>();
      else bad(path, "expected a string");
    }
  }
  void visit(const char*, engine::Vec2&) override {}
  void visit(const char*, engine::Vec3&) override {}
  void visit(const char*, engine::Vec4&) override {}
  void visit(const char*, engine::ObjectRef&) override {}
  void visitComponent(const char*, engine::ComponentRefBase&, bool (*)(engine::Component*), const char*) override {}
  // Goes through the int overload for the type and range checks, then takes the number only if it
  // indexes a name. With three names, 7 leaves the old value and records no error, whereas a
  // string in its place does record one.
  void visitEnum(const char* name, int& v, std::span<const char* const> names) override {
    int i = v;
    visit(name, i);
    if (i >= 0 && static_cast<size_t>(i) < names.size()) v = i;
  }
  size_t beginList(const char* name, size_t size, bool fixed) override {
    std::string path;
    const nlohmann::json* j = take(name, path);
    if (j && !j->is_array()) {
      bad(path, "expected a list");
      j = nullptr;
    }
    // A frame is pushed even when the list is absent or of the wrong type, with a null node. The
    // elements visited inside then keep their values, and endList still has a frame to pop.
    stack_.push_back({j, path, 0});
    // A missing list keeps what it holds; a fixed-size one reads as many elements as it has.
    return j && !fixed ? j->size() : size;
  }
  void endList() override { stack_.pop_back(); }
  // Returns true for an absent record as well: its null frame makes every field inside keep its
  // value.
  bool beginRecord(const char* name) override {
    std::string path;
    const nlohmann::json* j = take(name, path);
    if (j && !j->is_object()) {
      bad(path, "expected an object");
      j = nullptr;
    }
    stack_.push_back({j, path, 0});
    return true;
  }
  void endRecord() override { stack_.pop_back(); }

private:
  struct Frame {
    const nlohmann::json* node;  // null: absent, its fields keep their values
    std::string path;
    size_t next;  // the next element of a list
  };

  // Finds the value for the next visit, or null when there is none, and sets the path used in
  // error messages. List elements are taken in order by the frame's counter, object members by
  // name. For the third record of "target", the list frame gives "target[2]" and its member then
  // becomes "target[2].star".
  const nlohmann::json* take(const char* name, std::string& path) {
    Frame& f = stack_.back();
    if (!f.node) return nullptr;
    if (f.node->is_array()) {
      path = f.path + "[" + std::to_string(f.next) + "]";
      // The counter moves only while elements are left, so a fixed-size list longer than the text
      // gets null for the rest.
      return f.next < f.node->size() ? &(*f.node)[f.next++] : nullptr;
    }
    path = f.path.empty() ? std::string(name) : f.path + "." + name;
    const auto it = f.node->find(name);
    return it == f.node->end() ? nullptr : &*it;
  }
  void bad(const std::string& path, const std::string& problem) {
    // Later problems are dropped, so the message names the first one in visiting order.
    if (error_.empty()) error_ = path + ": " + problem;
  }

  std::vector<Frame> stack_;
  std::string error_;
};

}  // namespace

std::string JsonRecords::write(const std::function<void(FieldVisitor&)>& visit) {
  OrderedJson root = OrderedJson::object();
  Writer w(root);
  visit(w);
  // Called without an indent, dump puts everything on one line with no extra spaces.
  return root.dump();
}

// Text that does not parse, or is not an object, fails before any field is touched. A wrong value
// is found only during the visit, so the fields read before and after it may already have changed;
// Serialization::FromJson fills a local wrapper and drops it on failure.
bool JsonRecords::read(std::string_view json, const std::function<void(FieldVisitor&)>& visit, std::string& error) {
  nlohmann::json root;
  try {
    // The parse_error handler must come before the general one, because it derives from that
    // exception type and carries the byte position.
    root = nlohmann::json::parse(json);
  } catch (const nlohmann::json::parse_error& e) {
    error = "not JSON text (parse error at byte " + std::to_string(e.byte) + ")";
    return false;
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double (1E400) is refused with an out_of_range error.
    error = std::string("not JSON text (") + e.what() + ")";
    return false;
  }
  if (!root.is_object()) {
    error = "not a JSON object";
    return false;
  }
  // The reader keeps pointers into root, so root has to outlive the visit.
  Reader r(root);
  visit(r);
  // Empties the caller's error on success, since the reader's text is then empty.
  error = r.error();
  return error.empty();
}

}  // namespace game
