/*
 * Turns names used by game content into files under the content root, which is kept in the current
 * Context and starts as the relative folder "content". Both lookups refuse absolute names and
 * names with a ".." part before touching the disk. Reading is a separate step that takes a full
 * path and a size cap.
 */
#include "engine/content/resources.h"

#include "engine/platform/files.h"

#include "engine/core/context.h"

namespace engine {
namespace {
struct ContentRoot {
  std::filesystem::path folder = "content";
};
std::filesystem::path& root() { return Context::current().part<ContentRoot>().folder; }
bool safeRelative(std::string_view rel) {
  // Names come from content files; keep them inside the content folder.
  const std::filesystem::path p(rel);
  if (p.is_absolute()) return false;
  // Compares whole path parts, so "Sounds/a..b" passes while "Sounds/../b" is refused.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}
}  // namespace

void Resources::setContentRoot(const std::filesystem::path& r) { root() = r; }
const std::filesystem::path& Resources::contentRoot() { return root(); }

std::optional<std::filesystem::path> Resources::contentFile(std::string_view relative) {
  if (!safeRelative(relative)) return std::nullopt;
  std::filesystem::path p = root() / relative;
  std::error_code ec;
  if (std::filesystem::is_regular_file(p, ec)) return p;
  return std::nullopt;
}

std::optional<std::filesystem::path> Resources::find(std::string_view name, std::initializer_list<std::string_view> extensions) {
  // An empty name would otherwise match a file called just ".ogg".
  if (name.empty() || !safeRelative(name)) return std::nullopt;
  // The caller's order decides: given {".ogg", ".wav"} with both Jump.ogg and Jump.wav present,
  // the .ogg wins.
  for (std::string_view ext : extensions) {
    std::filesystem::path p = root() / "Resources" / (std::string(name) + std::string(ext));
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

std::optional<std::string> Resources::readFile(const std::filesystem::path& path, std::string* why, size_t maxBytes) {
  std::string reason;
  auto bytes = Files::readCapped(path, maxBytes, reason);
  if (!bytes && why) *why = std::move(reason);
  return bytes;
}

std::optional<std::string> Resources::loadText(std::string_view name) {
  auto p = find(name, {".xml", ".json", ".txt"});
  return p ? readFile(*p) : std::nullopt;
}

}  // namespace engine
