#include "elements/firefly_move.h"

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "player/gravity_ctrl.h"

namespace game {

namespace {

constexpr float kMinSpeed = 0.5f, kMaxSpeed = 2.0f;
constexpr int kMinRate = 300, kMaxRate = 1000;  // the rate is drawn from 300 up to 999

}  // namespace

void FireflyMove::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "moveSpeed", moveSpeed);
  engine::field(v, "moveDirection", moveDirection);
  engine::field(v, "updateRate", updateRate);
  engine::field(v, "previousGravity", previousGravity);
  engine::field(v, "canChangeDir", canChangeDir);
}

void FireflyMove::draw() {
  moveSpeed = engine::Random::range(kMinSpeed, kMaxSpeed);
  const float x = engine::Random::range(-1.0f, 1.0f);
  moveDirection = engine::Vec2(x, engine::Random::range(-1.0f, 1.0f));
}

// The picture stays upright on screen, as the character does.
void FireflyMove::faceLikeCharacter() {
  const engine::Object* character = engine::world().findWithTag("Player");
  engine::Object* tex = object().findChild("Tex");
  if (character && tex) tex->transform.setRotation(character->transform.rotation());
}

void FireflyMove::start() {
  draw();
  updateRate = engine::Random::range(kMinRate, kMaxRate);
  previousGravity = GravityCtrl::gravityDirection;
  faceLikeCharacter();
}

void FireflyMove::update() {
  if (GravityCtrl::isRotating) return;
  const int g = GravityCtrl::gravityDirection;
  if (updateRate > 0 && engine::Time::frameCount() % updateRate == 0) draw();

  // The box lies about the root of the swarm's section.
  const engine::Object* section = GravityCtrl::SectionOf(object());
  const engine::Vec3 p = transform().position() - (section ? section->transform.position() : engine::Vec3(0.0f));
  const double x = p.x, y = p.y;
  // The box turns with the level: for directions 0 and 2 its long side lies along world y. One
  // reversal per visit to a border; the first test to reverse clears the permission.
  const bool upright = g == 1 || g == 3;
  const double xBound = upright ? kLongBound : kShortBound;
  const double yBound = upright ? kShortBound : kLongBound;
  float& alongX = upright ? moveDirection.x : moveDirection.y;
  float& alongY = upright ? moveDirection.y : moveDirection.x;
  if (x >= xBound || x <= -xBound) {
    if (canChangeDir) alongX = -alongX;
    canChangeDir = false;
  }
  if (y <= -yBound || y >= yBound) {
    if (canChangeDir) alongY = -alongY;
    canChangeDir = false;
  }
  if (-xBound < x && x < xBound && -yBound < y && y < yBound) canChangeDir = true;

  const float t = engine::Time::deltaTime();
  transform().translate(engine::Vec3(moveDirection.x * moveSpeed * t, moveDirection.y * moveSpeed * t, 0));

  if (previousGravity != g) {
    faceLikeCharacter();
    previousGravity = g;
  }
}

}  // namespace game
