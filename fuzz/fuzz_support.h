#pragma once
// What the fuzz targets share: a quiet log (bad input is the point, its messages are noise), a
// scratch folder of this process, and the game's content folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/content/resources.h"
#include "engine/core/log.h"

namespace fuzz {

/// Drops every log line from now on.
inline void quiet() {
  engine::Log::setSink([](engine::Log::Level, std::string_view) {});
}

/// A folder of this process under the system's temporary folder, made on first use and removed
/// when the process exits.
inline const std::filesystem::path& scratch() {
  struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / ("quarterturn-fuzz-" + std::to_string(::getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

/// Replaces the file with exactly these bytes.
inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view bytes(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

/// Points the resources at the game's content.
inline void useGameContent() { engine::Resources::setContentRoot(QT_CONTENT_DIR); }

}  // namespace fuzz
