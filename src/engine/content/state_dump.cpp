/*
 * Flattens the object tree into one JSON array, each parent ahead of its children, and hashes JSON
 * text so that two states can be compared by a single number. Children and components already
 * marked destroyed are left out.
 */
#include "engine/content/state_dump.h"

#include <functional>

#include "engine/core/layers.h"
#include "engine/core/world.h"

namespace engine {

Json dumpWorld() {
  Json objects = Json::array();
  // A std::function rather than a plain lambda, because it calls itself for the children through
  // the captured reference.
  std::function<void(Object&)> add = [&](Object& o) {
    const Vec3 p = o.transform.position();
    const Vec3 e = o.transform.eulerAngles();
    Json comps = Json::array();
    for (auto& c : o.components()) {
      if (c->isDestroyed()) continue;
      Json fields;
      JsonFieldWriter w(fields, RefStyle::Paths);
      c->visitFields(w);
      comps.push_back({{"type", c->type().name}, {"enabled", c->enabled()}, {"fields", fields}});
    }
    objects.push_back({{"path", o.path()},
                       {"name", o.name},
                       {"tag", o.tag},
                       {"layer", Layers::name(o.layer).empty() ? Json(o.layer) : Json(Layers::name(o.layer))},
                       {"active", o.activeInHierarchy()},
                       {"position", {p.x, p.y, p.z}},
                       {"euler", {e.x, e.y, e.z}},
                       {"components", comps}});
    for (Object* k : o.children())
      if (!k->isDestroyed()) add(*k);
  };
  for (Object* r : world().roots()) add(*r);
  return objects;
}

uint64_t hashJson(const Json& j) {
  const std::string s = j.dump();
  uint64_t h = 1469598103934665603ull;
  // Read as unsigned char so that a byte such as 0xC3 enters as 195; a signed char would be
  // sign-extended and flip the upper bits too.
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace engine
