#include "engine/anim/anim_property.h"

#include <map>

namespace engine {
namespace {
// Properties live as long as the program; clips keep pointers to them.
std::map<std::string, std::unique_ptr<AnimProperty>, std::less<>>& properties() {
  static std::map<std::string, std::unique_ptr<AnimProperty>, std::less<>> p;
  return p;
}
}  // namespace

void AnimProperties::addProperty(AnimProperty property) {
  auto& slot = properties()[property.name];
  if (!slot) slot = std::make_unique<AnimProperty>();
  *slot = std::move(property);
}

const AnimProperty* AnimProperties::find(std::string_view name) {
  auto it = properties().find(name);
  return it == properties().end() ? nullptr : it->second.get();
}

}  // namespace engine
