#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/scoped_value.h"

namespace engine {

/// Plain log lines on standard error. Tests install a sink to capture them. Any thread may log:
/// the sink is called by one thread at a time.
namespace Log {
enum class Level { Info, Warning, Error };
using Sink = std::function<void(Level, std::string_view)>;

void info(std::string_view line);
void warning(std::string_view line);
void error(std::string_view line);
/// Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
Sink setSink(Sink sink);
/// Logs `line` only the first time this exact text is seen in the run (missing assets and the like).
void once(Level level, const std::string& line);

/// Drops every line that the calling thread logs while it lives (a harness's runs, whose
/// outcome is all that matters); other threads log as before.
class Quiet {
public:
  Quiet();

private:
  ScopedValue<bool> quiet_;
};
}  // namespace Log

/// Captures log lines while alive (for tests).
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::string& text() const { return text_; }
  bool contains(std::string_view s) const { return text_.find(s) != std::string::npos; }
  void clear() { text_.clear(); }

private:
  std::string text_;
  Log::Sink previous_;
};

}  // namespace engine
