#pragma once
// One text in every language, as the localisation table holds it. A string is absent when no
// table element gave it; a matched element gives all twelve (empty for a missing attribute).
#include <optional>
#include <string>

namespace game {

struct LocalTexts {
  std::optional<std::string> _english;
  std::optional<std::string> _chinese;
  std::optional<std::string> _tchinese;
  std::optional<std::string> _franch;
  std::optional<std::string> _italian;
  std::optional<std::string> _german;
  std::optional<std::string> _spanish;
  std::optional<std::string> _russian;
  std::optional<std::string> _polish;
  std::optional<std::string> _portuguese;
  std::optional<std::string> _korean;
  std::optional<std::string> _japanese;
};

}  // namespace game
