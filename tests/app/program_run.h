#pragma once
// Runs the game program as a user would, from a shell, and keeps its exit status and both
// output streams: for the tests of what the program itself does and says.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/file_text.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs the program with `env` changes ("NAME=value", or "NAME" to unset) and arguments.
inline ProgramRun runProgram(const std::vector<std::string>& env, const std::vector<std::string>& args, const std::string& binary = QT_BINARY) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path();
  const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(std::rand());
  const fs::path out = dir / ("qt-out-" + tag), err = dir / ("qt-err-" + tag);
  std::string command = "env";
  for (const std::string& e : env) command += e.find('=') == std::string::npos ? " -u " + e : " '" + e + "'";
  command += " '" + binary + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >'" + out.string() + "' 2>'" + err.string() + "'";
  ProgramRun r;
  const int raw = std::system(command.c_str());
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = qt_test::fileText(out);
  r.err = qt_test::fileText(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

}  // namespace
