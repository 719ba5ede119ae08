#pragma once
// A shipped level started in a headless session and played by an input script, for the tests
// and benchmarks that draw real levels: the session and a temporary folder of its own (the
// script and the data folder), removed with it. Nothing here depends on a test framework.
#include <filesystem>
#include <memory>
#include <string>

#include "app/runner.h"

namespace qt_test {

class PlayedLevel {
public:
  /// Starts level `level` with `script` as its input (then a long wait), its screen
  /// `width` × `height`; `name` names the temporary folder. `session` is null when it did not start.
  PlayedLevel(const std::string& name, int level, const std::string& script, int width, int height);
  ~PlayedLevel();
  PlayedLevel(const PlayedLevel&) = delete;
  PlayedLevel& operator=(const PlayedLevel&) = delete;

  void steps(int n) {
    for (int i = 0; i < n; ++i) session->step();
  }

  std::unique_ptr<app::Session> session;

private:
  std::filesystem::path dir_;
};

}  // namespace qt_test
