#pragma once
// A rope brick: while the character stands on ground inside its volume the brick is the
// character's parent, so the character keeps its place on it when the level turns (the level
// rotation turns rope bricks back upright and then calls LocateChOnRope).
#include "engine/physics/collider.h"

namespace game {

class RopeCtrl : public engine::Component, public engine::TriggerHandler {
public:
  engine::ObjectRef MC;  // the character, found before the first frame
  bool onThis = false;   // the character rides this brick

  void visitFields(engine::FieldVisitor& v) override;

  /// When this brick holds the character, moves the character to the brick's world x.
  void LocateChOnRope();

  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerStay(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

protected:
  void start() override;

private:
  void take();
  void release();
};

}  // namespace game
