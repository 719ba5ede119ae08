#include "flow/game_ui.h"

namespace game {

void GameUI::ShowSucceedUI() {}

}  // namespace game
