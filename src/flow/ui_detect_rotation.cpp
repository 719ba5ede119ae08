/*
 * Shows a prompt to turn the device while it is tilted and hides it once it is upright.
 * StartDetection decides from the acceleration whether to open; while needDetection is set, update
 * turns the phone picture and watches for the closing position. Continue and replay first act
 * through the UIManager on the parent object and then repeat the test.
 */
#include "flow/ui_detect_rotation.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "flow/ui_manager.h"

namespace game {

void UIDetectRotation::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "rotatePhone", rotatePhone);
  engine::field(v, "backPhone", backPhone);
  engine::field(v, "needDetection", needDetection);
}

// The children must be found before InitPanel and StartDetection, which work through these
// references and skip a missing one.
void UIDetectRotation::start() {
  rotatePhone = object().findChild("RotationPhone");
  backPhone = object().findChild("BackgroundPhone");
  InitPanel();
  StartDetection();
}

void UIDetectRotation::InitPanel() {
  if (engine::Object* o = rotatePhone.get()) o->setActive(false);
  if (engine::Object* o = backPhone.get()) o->setActive(false);
}

void UIDetectRotation::logPhoneState() {
  if (const engine::Object* o = rotatePhone.get()) engine::Log::info(o->activeSelf() ? "RotationPhone: on" : "RotationPhone: off");
}

void UIDetectRotation::StartDetection() {
  const engine::Vec3 a = engine::Input::acceleration();
  // Held upright, a.y is near -1 and a.x near 0, so nothing opens. Lying flat, a.y is near 0,
  // which is above -0.5 and opens the prompt.
  if (a.x > kOpenTilt || a.x < -kOpenTilt || a.y > kUpright) {
    logPhoneState();
    if (engine::Object* o = rotatePhone.get()) o->setActive(true);
    if (engine::Object* o = backPhone.get()) o->setActive(true);
    needDetection = true;
    logPhoneState();
  } else {
    needDetection = false;
    EndDetection();
  }
}

void UIDetectRotation::update() {
  if (!needDetection) return;
  const engine::Vec3 a = engine::Input::acceleration();
  if (engine::Object* phone = rotatePhone.get()) {
    // The x and y angles are kept and z follows the tilt. With a.x = 1 the two formulas give -90
    // and 270, the same direction, so the picture does not jump when a.y changes sign on its side.
    engine::Vec3 e = phone->transform.eulerAngles();
    // Upside down (y above 0) the picture turns past the half turn.
    e.z = a.y <= 0 ? -90.0f * a.x : 180.0f + 90.0f * a.x;
    phone->transform.setEulerAngles(e);
  }
  if (a.y <= kUpright && a.x >= -kCloseTilt && a.x <= kCloseTilt) {
    // Cleared first, so later frames return early and the hide state is started once per closing.
    needDetection = false;
    EndDetection();
  }
}

void UIDetectRotation::play(const char* state) {
  // Without an animator on this object nothing is played.
  if (engine::Animator* a = getComponent<engine::Animator>()) a->Play(state);
}

void UIDetectRotation::EndDetection() { play("UIDetectRHide"); }

void UIDetectRotation::ContinueLevel() {
  if (engine::Object* parent = object().parent())
    if (UIManager* ui = parent->getComponent<UIManager>()) ui->ContinueButton();
  StartDetection();
}

void UIDetectRotation::ReplayLevel() {
  if (engine::Object* parent = object().parent())
    if (UIManager* ui = parent->getComponent<UIManager>()) ui->ReplayButton();
  StartDetection();
}

void UIDetectRotation::ShowPanleContinue() { play("UIDetectRShow"); }

void UIDetectRotation::ShowPanleReplay() { play("UIDetectRShowR"); }

}  // namespace game
