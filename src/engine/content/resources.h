#pragma once
// The resource store: what the game loads by name from the content folder, as in
// Resources/<name>.<ext> ("Sounds/Jump", "Localization"), plus the content root itself.
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

namespace Resources {
/// Sets the content folder (holding build.json, scenes/, prefabs/, anim/, Resources/, art/).
void setContentRoot(const std::filesystem::path& root);
const std::filesystem::path& contentRoot();
/// A file of the content folder by relative path ("anim/player.json"), or nullopt when missing.
std::optional<std::filesystem::path> contentFile(std::string_view relative);
/// Resources/<name> with the first of `extensions` that exists, or nullopt.
std::optional<std::filesystem::path> find(std::string_view name, std::initializer_list<std::string_view> extensions);
/// The text of Resources/<name>.xml, .json or .txt, or nullopt when there is none.
std::optional<std::string> loadText(std::string_view name);
/// The most a content file read whole may hold by default (scenes, prefabs, animations, the
/// localisation table, pictures): far above the largest the game ships.
inline constexpr size_t kContentFileCap = size_t{16} << 20;
/// The whole file as bytes, or nullopt when it cannot be read, is not a regular file or holds
/// more than `maxBytes`; `why` then says which ("it is a FIFO, not a regular file"). It never
/// blocks, whatever the path names.
std::optional<std::string> readFile(const std::filesystem::path& path, std::string* why = nullptr,
                                    size_t maxBytes = kContentFileCap);
}  // namespace Resources

}  // namespace engine
