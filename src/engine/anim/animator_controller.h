#pragma once
// Animator controllers and animation clips, as read from content/anim/ (format: docs/animation.md).
// Both are immutable once loaded and shared by every animator that names them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim_property.h"
#include "engine/reflect/json_fields.h"

namespace engine {

/// One animated property on the object or on a child of it.
struct AnimCurve {
  std::string path;  // child path from the animated object, "" for the object itself
  const AnimProperty* property = nullptr;
  bool step = false;                // hold each key's value until the next key; else linear
  std::vector<float> times;         // ascending, at least one
  std::vector<Vec4> numbers;        // one per key (numeric, colour and flag kinds)
  std::vector<std::string> texts;   // one per key (text kind)

  /// The value at `time` seconds: the first key's before it, the last key's after it.
  AnimSample sample(double time) const;
};

/// An operation called by name on the animated object when the clip's time crosses `time`.
struct AnimEvent {
  float time = 0;
  std::string function;
  Arg arg;
};

struct AnimationClip {
  std::string name;
  float length = 0;  // seconds
  bool loop = false;
  std::vector<AnimCurve> curves;
  std::vector<AnimEvent> events;  // by time; equal times keep their file order

  /// Reads a clip from content/anim/<name>.json (".json" may be given); null when missing or
  /// unreadable, with the reason logged. Cached by file.
  static std::shared_ptr<const AnimationClip> load(std::string_view name);
};

struct AnimParameter {
  enum class Type { Bool, Float, Trigger };
  std::string name;
  Type type = Type::Bool;
  float defaultValue = 0;  // flags and triggers as 0 or 1
};

struct AnimCondition {
  enum class Test { IsTrue, IsFalse, Greater, Less };
  int parameter = 0;  // index into the controller's parameters
  Test test = Test::IsTrue;
  float threshold = 0;
};

struct AnimTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index, or kAnyState
  int to = 0;
  bool hasExitTime = false;
  float exitTime = 1;  // normalised: 1 is the end of the clip
  std::vector<AnimCondition> conditions;  // all must hold
};

struct AnimState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // never null: a state without a clip has an empty one
  float speed = 1;
};

struct AnimatorController {
  std::string name;
  std::string file;  // for messages
  std::vector<AnimParameter> parameters;
  std::vector<AnimState> states;  // at least one
  int defaultState = 0;
  std::vector<AnimTransition> transitions;  // from any state first, then in file order

  /// The index of a state or parameter by name, or -1.
  int findState(std::string_view stateName) const;
  int findParameter(std::string_view parameterName) const;

  /// Reads content/anim/<name>.json (".json" may be given); null when missing or unusable, with
  /// the reason logged. Cached by file: animators that name the same controller share it.
  static std::shared_ptr<const AnimatorController> load(std::string_view name);
  /// Builds a controller from parsed JSON; `where` names it in messages. Bad entries are reported
  /// and skipped; null when no state is left.
  static std::shared_ptr<const AnimatorController> fromJson(const Json& json, const std::string& where,
                                                            const std::string& name = "");
  /// Forgets loaded controllers and clips (after content changed on disk; tests).
  static void clearCache();
};

}  // namespace engine
