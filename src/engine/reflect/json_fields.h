#pragma once
// Reading and writing reflected fields as JSON: scene and prefab files, copies from a template
// (references as handles, remapped into the copy) and state dumps (references as paths).
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/reflect/reflect.h"

namespace engine {

using Json = nlohmann::json;

enum class RefStyle { Handles, Paths };

/// Writes every visited field into a JSON object.
class JsonFieldWriter final : public FieldVisitor {
public:
  JsonFieldWriter(Json& out, RefStyle style);
  void visit(const char* name, bool& v) override { put(name, v); }
  void visit(const char* name, int& v) override { put(name, v); }
  void visit(const char* name, float& v) override { put(name, v); }
  void visit(const char* name, std::string& v) override { put(name, v); }
  void visit(const char* name, Vec2& v) override { put(name, Json::array({v.x, v.y})); }
  void visit(const char* name, Vec3& v) override { put(name, Json::array({v.x, v.y, v.z})); }
  void visit(const char* name, Vec4& v) override { put(name, Json::array({v.x, v.y, v.z, v.w})); }
  void visit(const char* name, ObjectRef& v) override;
  void visitComponent(const char* name, ComponentRefBase& v, bool (*)(Component*), const char*) override;
  void visitEnum(const char* name, int& v, std::span<const char* const> names) override;
  size_t beginList(const char* name, size_t size, bool fixed) override;
  void endList() override { stack_.pop_back(); }
  bool beginRecord(const char* name) override;
  void endRecord() override { stack_.pop_back(); }

private:
  Json& put(const char* name, Json value);
  std::vector<Json*> stack_;
  RefStyle style_;
};

/// Where a reader reports problems and hands over references to resolve.
struct FieldReadContext {
  /// Names the file and object in messages, e.g. "content/scenes/menu.json: Canvas/Title".
  std::string where;
  /// A problem with one field: `field` is its path inside the component ("buttons[2].target").
  std::function<void(const std::string& field, const std::string& problem)> error;
  /// A reference written as a path string; resolve it once everything is built.
  std::function<void(const std::string& path, ObjectRef* object, ComponentRefBase* component,
                     bool (*accepts)(Component*), const std::string& field)>
      pathRef;
  /// A reference written as a handle (copies): map it, e.g. into the copied hierarchy.
  std::function<SlotId(SlotId, bool isComponent)> remap;
};

/// Reads fields from a JSON object; fields the JSON does not name keep their values.
class JsonFieldReader final : public FieldVisitor {
public:
  JsonFieldReader(const Json& in, FieldReadContext& ctx);
  void visit(const char* name, bool& v) override;
  void visit(const char* name, int& v) override;
  void visitBounded(const char* name, int& v, int lo, int hi) override;
  void visit(const char* name, float& v) override;
  void visit(const char* name, std::string& v) override;
  void visit(const char* name, Vec2& v) override { vec(name, &v.x, 2); }
  void visit(const char* name, Vec3& v) override { vec(name, &v.x, 3); }
  void visit(const char* name, Vec4& v) override { vec(name, &v.x, 4); }
  void visit(const char* name, ObjectRef& v) override;
  void visitComponent(const char* name, ComponentRefBase& v, bool (*accepts)(Component*), const char*) override;
  void visitEnum(const char* name, int& v, std::span<const char* const> names) override;
  size_t beginList(const char* name, size_t size, bool fixed) override;
  void endList() override;
  bool beginRecord(const char* name) override;
  void endRecord() override;
  /// Reports the keys of the top-level object that no field consumed ("unknown field").
  void finish(const std::vector<std::string>& ignoredKeys = {});

private:
  struct Frame {
    const Json* node;  // null: absent, visits do nothing
    std::string path;
    size_t next = 0;   // next element of an array
    std::vector<std::string> used;
  };
  const Json* take(const char* name, std::string& fieldPath);
  void vec(const char* name, float* out, int n);
  void bad(const std::string& field, const std::string& problem);
  void reportUnknown(Frame& f, const std::vector<std::string>& ignored);
  std::vector<Frame> stack_;
  FieldReadContext& ctx_;
};

/// Colours may be written "#rrggbb" or "#rrggbbaa"; returns false when `s` is not one.
bool parseHexColor(const std::string& s, Vec4& out);

}  // namespace engine
