/*
 * Converts between language values and names through one array, where value n stands at index n -
 * 1, so both directions agree.
 */
#include "menus/local.h"

#include <array>

namespace game {
namespace {
// The names of the values 1 to 12, in order.
constexpr std::array<std::string_view, 12> kNames = {"English", "Chinese", "TChinese", "Franch",
                                                     "Italian", "German",  "Spanish",  "Russian",
                                                     "Polish",  "Portuguese", "Korean", "Japanese"};
}  // namespace

std::string_view localName(Local language) {
  const int i = static_cast<int>(language);
  // The range is checked before indexing: 4 gives kNames[3], "Franch", while 0 or 13 gives an
  // empty view.
  return i >= 1 && i <= 12 ? kNames[static_cast<size_t>(i - 1)] : std::string_view();
}

std::optional<Local> localFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Local>(i + 1);
  return std::nullopt;
}

}  // namespace game
