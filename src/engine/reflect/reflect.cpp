/*
 * Owns one TypeInfo per registered name, indexes it by C++ type as well, and answers operation and
 * ancestry queries by following base links.
 */
#include "engine/reflect/reflect.h"

namespace engine {

const Operation* TypeInfo::findOp(std::string_view opName) const {
  // Goes from the derived type upwards, so its own operation hides a base's one of the same name.
  for (const TypeInfo* t = this; t; t = t->base) {
    auto it = t->ops.find(opName);
    if (it != t->ops.end()) return &it->second;
  }
  return nullptr;
}

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

Registry& Registry::instance() {
  static Registry r;
  return r;
}

TypeInfo& Registry::slot(std::string name, std::type_index type) {
  auto& p = byName_[name];
  // Registering a name again reuses its TypeInfo, so pointers from `find` or a derived type's
  // `base` stay valid.
  if (!p) p = std::make_unique<TypeInfo>();
  p->name = std::move(name);
  p->cppType = type;
  static std::uint32_t lastId = 0;
  p->id = ++lastId;
  byType_[type] = p.get();
  return *p;
}

const TypeInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> Registry::all() const {
  std::vector<const TypeInfo*> r;
  // The map is ordered, so the result is sorted by name.
  for (auto& [n, t] : byName_) r.push_back(t.get());
  return r;
}

}  // namespace engine
