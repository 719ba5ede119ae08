/*
 * Keeps a list of notices in the current Context, oldest first, with at most one per topic. post()
 * and withdraw() find their notice by topic, while front() and dismissFront() work at the head of
 * the list. A counter moves with the changes, so a caller can compare revisions instead of
 * contents.
 */
#include "engine/core/notices.h"

#include <algorithm>

#include "engine/core/context.h"

namespace engine {
namespace {
struct Queue {
  std::vector<Notice> notices;
  uint64_t revision = 0;
};

Queue& queue() { return Context::current().part<Queue>(); }
}  // namespace

void Notices::post(Notice notice) {
  Queue& q = queue();
  // Counted even when the replacing notice has the same content as the old one.
  ++q.revision;
  const auto same = std::find_if(q.notices.begin(), q.notices.end(),
                                 [&](const Notice& n) { return n.topic == notice.topic; });
  if (same != q.notices.end()) *same = std::move(notice);
  else q.notices.push_back(std::move(notice));
}

void Notices::withdraw(std::string_view topic) {
  Queue& q = queue();
  if (std::erase_if(q.notices, [&](const Notice& n) { return n.topic == topic; }) > 0) ++q.revision;
}

std::optional<Notice> Notices::front() {
  const Queue& q = queue();
  if (q.notices.empty()) return std::nullopt;
  return q.notices.front();
}

void Notices::dismissFront() {
  Queue& q = queue();
  if (q.notices.empty()) return;
  q.notices.erase(q.notices.begin());
  ++q.revision;
}

std::vector<Notice> Notices::queued() { return queue().notices; }

uint64_t Notices::revision() { return queue().revision; }

void Notices::clear() {
  Queue& q = queue();
  q.notices.clear();
  ++q.revision;
}

std::string Notices::format(std::string_view text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      const size_t close = text.find('}', i + 1);
      // Takes one or two characters between the braces: "{12}" has close - i = 3, while "{}" and
      // "{123}" are copied as plain text.
      if (close != std::string_view::npos && close > i + 1 && close - i <= 3) {
        size_t n = 0;
        bool digits = true;
        for (size_t k = i + 1; k < close; ++k) {
          if (text[k] < '0' || text[k] > '9') digits = false;
          else n = n * 10 + static_cast<size_t>(text[k] - '0');
        }
        if (digits && n < args.size()) {
          out += args[n];
          // Resumes after the closing brace, so braces inside an inserted argument are not
          // expanded.
          i = close;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace engine
