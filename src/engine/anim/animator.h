#pragma once
// Animators: a controller of named states (each playing a clip at a speed), bool, float and trigger
// parameters, and transitions on parameter conditions and on the end of a clip. Clips write
// properties through AnimProperties and call operations by name on the animated object.
//
// Animators step in the frame's animation phase, after updates and routines, on scaled time (so
// a time scale of 0 holds them) unless `unscaledTime` is set. In one step an animator advances
// its state, fires the events whose time it crossed, writes its curves, then takes at most one
// transition; a state entered by a transition fires its events at time 0 and writes its first
// pose in the same step.
//
// An event fires once each time its time is crossed: at entry for time 0, on every loop of a
// looping clip, and at the end of a non-looping one (which then holds its last pose).
//
// An animator that is switched off (or whose object is) and on again starts over in its default
// state; parameters keep their values.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/world.h"

namespace engine {

class Animator : public Component {
public:
  /// The controller file under content/anim/ ("star" for content/anim/star.json).
  std::string controller;
  /// Playback rate of every state, times each state's own speed; below 0 counts as 0.
  float speed = 1;
  /// Steps on unscaled time (1/60 s a frame whatever the time scale).
  bool unscaledTime = false;

  void visitFields(FieldVisitor& v) override;

  // Parameters. Unknown names, or a name of another type, are reported once and ignored.
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name);
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name);
  /// Sets a trigger: it stays set until a transition that tests it is taken, or ResetTrigger.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  /// Switches to `state` at once, from its start, also when it is the current state. Its events
  /// at time 0 fire and its curves write at the next animation step. Unknown states are reported.
  void Play(std::string_view state);
  bool IsInState(std::string_view state);
  /// The current state's name; "" without a usable controller.
  const std::string& currentState();
  /// Time in the current state over its clip's length: 1 at the end; it goes on past 1 (a
  /// looping clip counts its loops; a clip of length 0 reads 1).
  float normalizedTime();
  /// The loaded controller, or null when `controller` names none that can be used.
  const AnimatorController* controllerData();

  /// Advances by `seconds` of animator time, times the current state's speed (the Animators
  /// system calls it each frame with the frame step times `speed`).
  void advance(double seconds);

protected:
  void awake() override;
  void onEnable() override;
  void onDisable() override;

private:
  bool ensureLoaded();
  void enter(int state);
  int parameter(std::string_view name, AnimParameter::Type type, const char* use);
  void fireEvents(double from, double to, bool fromEntry);
  void applyCurves();
  Object* curveTarget(size_t curve);
  const AnimTransition* findTransition() const;
  void warnOnce(const std::string& problem) const;

  std::shared_ptr<const AnimatorController> ctl_;
  std::string loadedName_;
  bool loaded_ = false;
  std::vector<float> values_;  // by parameter index; flags and triggers as 0 or 1
  int state_ = -1;
  double time_ = 0;            // seconds in the current state
  bool entryPending_ = false;  // the state was entered and has not stepped yet
  bool wasLive_ = false;       // has been enabled and disabled again
  uint64_t generation_ = 0;    // counts state entries, so a step notices a switch made by an event
  std::vector<ObjectRef> targets_;  // per curve of the current clip
};

/// Steps every animator of the world in creation order (reach it with world().system<Animators>()).
class Animators : public System {
public:
  static constexpr Phase kPhase = Phase::Animation;
  void step() override;
  /// Called by an animator when it wakes.
  void add(Animator& animator);

private:
  std::vector<Ref<Animator>> animators_;
};

}  // namespace engine
