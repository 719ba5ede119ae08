/*
 * Writes the script to a file in a per-process folder, starts a headless session on it, and undoes
 * both in reverse order.
 */
#include "played_level.h"

#include <unistd.h>

#include <fstream>

namespace qt_test {
namespace fs = std::filesystem;

PlayedLevel::PlayedLevel(const std::string& name, int level, const std::string& script, int width, int height) {
  // Objects alive together in one process need different names, or they share this folder.
  dir_ = fs::temp_directory_path() / ("qt-" + name + "-" + std::to_string(::getpid()));
  fs::create_directories(dir_);
  const fs::path file = dir_ / "input.txt";
  // The temporary stream closes at this statement's end, so the script is written out before the
  // session starts.
  std::ofstream(file) << script << "\nwait 100000\n";
  app::RunOptions o;
  o.headless = true;
  o.level = level;
  o.input = file.string();
  o.dataDir = (dir_ / "data").string();
  o.content = QT_CONTENT_DIR;
  // Session::start gives each run in this process a fresh program's state.
  int code = 0;
  session = app::Session::start(o, nullptr, code);
  if (session) session->setScreenSize(width, height);
}

PlayedLevel::~PlayedLevel() {
  // Members outlive the destructor's body, so without this reset the session would end after its
  // folder was removed.
  session.reset();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

}  // namespace qt_test
