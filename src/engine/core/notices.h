#pragma once
// Notices for the player: short messages that any part of the program posts when something
// happened that the player should know about (a damaged save kept aside, a save that cannot be
// written, unreadable settings, a web address that could not be opened). The engine only keeps
// the queue; the game shows the front notice on screen in the player's language until it is
// dismissed.
//
// A notice names its text by a localisation identifier and fills the text's "{0}", "{1}", ...
// with its arguments (a file name, a web address). Notices with the same `topic` replace each
// other, so a fault met on every frame or every save still shows as one notice.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Notice {
  /// What the notice is about ("save-write", "settings", ...); one notice per topic is queued.
  std::string topic;
  /// Identifier of the text in the localisation table.
  std::string textId;
  /// The values of "{0}", "{1}", ... in the text.
  std::vector<std::string> args;
};

namespace Notices {
/// Queues `notice`; one already queued with the same topic is replaced in its place.
void post(Notice notice);
/// Removes the queued notice of `topic`, if any.
void withdraw(std::string_view topic);
/// The notice to show now (the oldest queued), or nullopt.
std::optional<Notice> front();
/// Removes the front notice (the player dismissed it).
void dismissFront();
/// Every queued notice, oldest first.
std::vector<Notice> queued();
/// Counts every change of the queue, so a display can tell when to refresh.
uint64_t revision();
/// Empties the queue (a new session, tests).
void clear();
/// `text` with each "{n}" replaced by args[n]; a placeholder without an argument stays as it is.
std::string format(std::string_view text, const std::vector<std::string>& args);
}  // namespace Notices

}  // namespace engine
