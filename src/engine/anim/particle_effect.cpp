/*
 * Simulates bursts of particles as plain data. Play appends a burst to particles_, update ages,
 * moves and removes them, and colorOf works out the faded tint on request. The playing_ flag is
 * only a status: update goes by the particles left, so those kept by Stop(false) still move and
 * die.
 */
#include "engine/anim/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"

namespace engine {

void ParticleEffect::visitFields(FieldVisitor& v) {
  fieldBounded(v, "count", count, 0, kMaxCount);
  field(v, "lifetime", lifetime);
  field(v, "speed", speed);
  field(v, "size", size);
  field(v, "color", color);
  field(v, "gravity", gravity);
  field(v, "sprite", sprite);
  field(v, "playOnAwake", playOnAwake);
}

void ParticleEffect::start() {
  if (playOnAwake) Play();
}

void ParticleEffect::Play() {
  const Vec3 origin = transform().position();
  // Set by code or a message as well as by the file: bounded here too.
  const int n = std::clamp(count, 0, kMaxCount);
  for (int i = 0; i < n; ++i) {
    const float angle = glm::radians(Random::range(0.0f, 360.0f));
    const float s = Random::range(0.5f * speed, speed);
    particles_.push_back({origin, Vec3(std::cos(angle), std::sin(angle), 0.0f) * s, 0.0f});
  }
  // With a count of 0 this stays true while an earlier burst is alive.
  playing_ = !particles_.empty();
}

void ParticleEffect::Stop(bool clear) {
  playing_ = false;
  if (clear) particles_.clear();
}

Color ParticleEffect::colorOf(const Particle& p) const {
  Color c = color;
  // The test avoids dividing by zero. At age 0.125 of a lifetime of 0.5, alpha is multiplied by
  // 0.75.
  if (lifetime > 0) c.w *= std::clamp(1.0f - p.age / lifetime, 0.0f, 1.0f);
  return c;
}

void ParticleEffect::update() {
  if (particles_.empty()) return;
  const float dt = Time::deltaTime();
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity changes before position, so each move already includes this step's gravity.
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
  if (particles_.empty()) playing_ = false;
}

void ParticleEffect::onDisable() {
  // Like a hidden object's effect, a switched-off one shows nothing when it comes back.
  Stop(true);
}

}  // namespace engine
