#pragma once
// Particle effects: a short burst of sprite particles (a dust puff, a sparkle), simulated as data
// so the headless runner and the front end see the same particles. Particles live in world space:
// they stay where they were emitted when the effect's object moves on.
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace engine {

struct Particle {
  Vec3 position{0.0f};  // world units
  Vec3 velocity{0.0f};  // world units per second
  float age = 0;        // seconds since emission
};

class ParticleEffect : public Component {
public:
  /// The most particles one burst makes: far more than any effect needs, few enough to draw.
  static constexpr int kMaxCount = 10000;
  int count = 10;        // particles per burst, 0 to kMaxCount
  float lifetime = 0.5f; // seconds each particle lives
  float speed = 1;       // largest starting speed; each particle draws from speed/2 to speed
  float size = 0.1f;     // world units
  Color color{1.0f};     // starting tint; alpha fades to 0 over a particle's life
  float gravity = 0;     // downward acceleration along world -y, units per second squared
  std::string sprite;    // picture of each particle, "" for a plain square
  bool playOnAwake = true;  // burst when the effect starts

  void visitFields(FieldVisitor& v) override;

  /// Emits a burst at the object's world position, in random directions of the x-y plane (from
  /// the seedable Random). Particles of an earlier burst go on.
  void Play();
  /// Ends playing; with `clear` the particles vanish, otherwise they live out their time.
  void Stop(bool clear = false);
  /// True from Play until Stop or until the last particle of the burst has died.
  bool isPlaying() const { return playing_; }
  const std::vector<Particle>& particles() const { return particles_; }
  /// A particle's tint now: `color` with its alpha faded by age.
  Color colorOf(const Particle& p) const;

protected:
  void start() override;
  void update() override;
  void onDisable() override;

private:
  std::vector<Particle> particles_;
  bool playing_ = false;
};

}  // namespace engine
