/*
 * Opens and closes a pause menu that is copied from a template when the component starts. Each
 * frame update looks for a tap released on this object's own collider, then for Escape, and both
 * go through setOpen, which switches the menu, the time scale and the object's gravity control
 * together. Whether the menu is open is not stored separately: it is read from the active state of
 * the copy.
 */
#include "flow/pause.h"

#include "engine/anim/renderers.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "player/gravity_ctrl.h"

namespace game {

namespace {

// The ray of the main camera through a screen point: the camera is orthographic and looks
// along +z, its half-height the orthographic size.
bool touchedCollider(engine::Vec2 screen, engine::RaycastHit& hit) {
  // Maps the screen point from pixels to -1..1 and then to world units. On a 1920 by 1080 screen
  // with an orthographic size of 5, halfWidth is about 8.89, so x = 1440 gives 0.5 and an origin
  // 4.44 to the right of the camera.
  const engine::Camera* camera = engine::Camera::main();
  if (!camera) return false;
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  if (w <= 0 || h <= 0) return false;
  const float halfHeight = camera->orthographicSize;
  const float halfWidth = halfHeight * w / h;
  const engine::Vec3 eye = camera->position();
  const engine::Vec3 origin(eye.x + (screen.x / w * 2 - 1) * halfWidth, eye.y + (screen.y / h * 2 - 1) * halfHeight, eye.z);
  return engine::Physics::Raycast(origin, engine::Vec3(0, 0, 1), engine::Physics::kInfinity,
                                  engine::Layers::kDefaultRaycast, &hit);
}

}  // namespace

void Pause::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "pauseMenu", pauseMenu);
  engine::field(v, "pauseMenuInstance", pauseMenuInstance);
}

void Pause::start() {
  if (const engine::Object* menu = pauseMenu.get()) pauseMenuInstance = engine::world().instantiate(*menu);
}

void Pause::setOpen(bool open) {
  engine::Time::setTimeScale(open ? kPausedTimeScale : 1.0f);
  if (engine::Object* menu = pauseMenuInstance.get()) menu->setActive(open);
  if (GravityCtrl* gravity = getComponent<GravityCtrl>()) gravity->setEnabled(!open);
}

void Pause::update() {
  engine::Object* menu = pauseMenuInstance.get();
  if (!menu) return;  // no menu to open
  // Taps count only while the menu is closed, so one on the open menu cannot trigger this object
  // behind it.
  if (!menu->activeSelf() && engine::Input::touchCount() > 0) {
    const engine::Touch touch = engine::Input::getTouch(0);
    engine::RaycastHit hit;
    if (touchedCollider(touch.position, hit) && touch.phase == engine::TouchPhase::Ended && hit.object() == &object())
      setOpen(true);
  }
  // Reads the active state afresh, after the tap test, so Escape in the same frame as an opening
  // tap closes the menu again.
  if (engine::Input::getKeyDown(engine::Key::Escape)) setOpen(!menu->activeSelf());
}

}  // namespace game
