#pragma once
// The languages of the game. The enumeration names are data: the language menu stores the name
// of the chosen value in the settings and parses names back, case-sensitively, so the French
// member keeps its name `Franch` while its table attribute is "french".
#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

enum class Local : int32_t {
  English = 1,
  Chinese = 2,   // simplified script
  TChinese = 3,  // traditional script
  Franch = 4,
  Italian = 5,
  German = 6,
  Spanish = 7,
  Russian = 8,
  Polish = 9,
  Portuguese = 10,
  Korean = 11,
  Japanese = 12,
};

/// The enumeration name of a value ("Franch"); "" for a value outside 1 to 12.
std::string_view localName(Local language);
/// The value named exactly `name` (case-sensitive); nullopt for any other text.
std::optional<Local> localFromName(std::string_view name);
}  // namespace game
