#pragma once
// A file's whole content for a test to compare or parse: the bytes as they are on disk, or an
// empty string when the file cannot be read (the comparison that follows then fails).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qt_test {

inline std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace qt_test
