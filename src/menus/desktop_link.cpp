#include "menus/desktop_link.h"

#include "engine/core/context.h"
#include "engine/platform/settings.h"
#include "flow/ui_manager.h"
#include "levels/scene_layout.h"

namespace game {

namespace {
// A full-screen change asked for and not yet carried out by the window; a part of the session's
// context, so a new session starts without one.
struct FullscreenRequest {
  std::optional<bool> on;
};
std::optional<bool>& fullscreenRequest() { return engine::Context::current().part<FullscreenRequest>().on; }
}  // namespace

void DesktopLink::windowFocusLost() {
  if (engine::World::exists()) engine::world().system<FocusPause>().pending = true;
}

void DesktopLink::requestFullscreen(bool on) { fullscreenRequest() = on; }

std::optional<bool> DesktopLink::takeFullscreenRequest() { return std::exchange(fullscreenRequest(), std::nullopt); }

bool DesktopLink::fullscreen() {
  if (fullscreenRequest()) return *fullscreenRequest();
  return engine::Settings::shared().getInt(kFullscreenKey, 0) != 0;
}

void FocusPause::step() {
  if (!pending) return;
  pending = false;
  engine::World& w = engine::world();
  // Levels are scenes 3 to N - 8; the menus, the intro and the logo have no pause.
  const int b = w.activeSceneBuildIndex();
  if (b < layout::kFirstLevelScene || b > layout::lastLevelFromEnd(w.sceneCount()) || UIManager::UIShown) return;
  // The request itself, without the button sound: nobody pressed a button.
  if (UIManager* ui = w.findObjectOfType<UIManager>()) ui->clickPause = true;
}

}  // namespace game
