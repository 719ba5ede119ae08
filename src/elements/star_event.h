#pragma once
// A star of a level. The character collects it (the star counter rises, a sound plays in the
// order of collection and the "StarCollected" animation ends by removing the star); the boss
// turns it grey instead, after which nobody can collect it.
#include <string>

#include "engine/physics/collider.h"

namespace game {

class StarEvent : public engine::Component, public engine::TriggerHandler {
public:
  std::string greyStar1;  // grey picture for the star's first sprite renderer
  std::string greyStar2;  // grey picture for its second one

  /// 1 + the stars collected in the current attempt; 1 at program start and at every level
  /// start (the gravity controller, and each star before its first frame outside scene 3).
  static inline thread_local int starCollected = 1;

  /// Set by the tutorial when it reveals the star during play: it then keeps the count of the
  /// stars taken before it.
  bool revealedInPlay = false;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// Removes the star's object; the end of the "StarCollected" animation calls it.
  void DestroyStar();

  void onTriggerEnter(engine::Collider& other) override;

protected:
  void start() override;

private:
  void switchOffCollider();
};

}  // namespace game
