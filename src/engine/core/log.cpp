/*
 * Sends log lines to one process-wide sink, or to standard error when none is set. Lines go
 * through emit, which drops those of a quieted thread and holds the lock while it writes the rest.
 * LogCapture swaps its own sink in and out through setSink.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "engine/core/context.h"

namespace engine {
namespace {
Log::Sink& sink() {
  static Log::Sink s;
  return s;
}
// Recursive, so that a sink which itself logs on the same thread does not deadlock.
std::recursive_mutex& sinkLock() {
  static std::recursive_mutex m;
  return m;
}
thread_local bool quiet = false;
void emit(Log::Level level, std::string_view line) {
  if (quiet) return;
  std::lock_guard<std::recursive_mutex> hold(sinkLock());
  if (sink()) {
    sink()(level, line);
    return;
  }
  const char* prefix = level == Log::Level::Error ? "error: " : level == Log::Level::Warning ? "warning: " : "";
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}
}  // namespace

void Log::info(std::string_view line) { emit(Level::Info, line); }
void Log::warning(std::string_view line) { emit(Level::Warning, line); }
void Log::error(std::string_view line) { emit(Level::Error, line); }

Log::Quiet::Quiet() : quiet_(quiet, true) {}

Log::Sink Log::setSink(Sink s) {
  std::lock_guard<std::recursive_mutex> hold(sinkLock());
  Sink previous = std::move(sink());
  sink() = std::move(s);
  return previous;
}

// The seen set is a part of the current context, so a new context logs the line again; the level
// is not part of the key.
void Log::once(Level level, const std::string& line) {
  struct Seen {
    std::unordered_set<std::string> lines;
  };
  if (Context::current().part<Seen>().lines.insert(line).second) emit(level, line);
}

LogCapture::LogCapture() {
  previous_ = Log::setSink([this](Log::Level level, std::string_view line) {
    if (level == Log::Level::Error) text_ += "error: ";
    if (level == Log::Level::Warning) text_ += "warning: ";
    text_.append(line);
    text_ += '\n';
  });
}

// Nested captures must end in reverse order, since each puts back the sink it found.
LogCapture::~LogCapture() { Log::setSink(std::move(previous_)); }

}  // namespace engine
