/*
 * Runs a cutscene from start to end by scheduled calls. PlayCutScene blocks the player's input and
 * may schedule FinishAnimation, which lifts the block; update opens and closes the skip window
 * meanwhile, and Click_Skip puts a new end in place of the scheduled one.
 */
#include "flow/cutscene.h"

#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "flow/black_panel.h"
#include "player/character_status.h"

namespace game {

void Cutscene::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "playOnStart", playOnStart);
  engine::field(v, "waitTime", waitTime);
  engine::field(v, "pressSkip", pressSkip);
  engine::field(v, "pressedTime", pressedTime);
  engine::field(v, "skipUI", skipUI);
}

void Cutscene::setSkipShown(bool shown) {
  if (engine::Object* skip = skipUI.get()) skip->setActive(shown);
}

void Cutscene::start() {
  if (engine::Object* skip = object().findChild("Skip")) {
    skipUI = skip;
    setSkipShown(false);
  }
  if (playOnStart) PlayCutScene(waitTime);
}

void Cutscene::update() {
  if (engine::world().activeSceneBuildIndex() == kEndingScene) return;
  if ((engine::Input::anyKeyDown() || engine::Input::touchCount() > 0) && !pressSkip) {
    pressSkip = true;
    setSkipShown(true);
  }
  // A key pressed in the frame that closes the window does not reopen it, as the test above ran
  // with pressSkip still true.
  if (pressedTime > kSkipWindow) {
    pressedTime = 0;
    pressSkip = false;
    setSkipShown(false);
  }
  if (pressSkip) {
    pressedTime += engine::Time::deltaTime();
    // The delay keeps the press that opens the window from also skipping: after one frame of 0.016
    // s, pressedTime is 0.016, not above 0.3.
    if (engine::Input::getButtonDown(engine::InputButton::Cancel) && pressedTime > kSkipDelay) Click_Skip();
  }
}

void Cutscene::PlayCutScene(float time) {
  CharacterStatus::avoidInput = true;
  if (engine::Animator* a = getComponent<engine::Animator>()) a->SetBool("play", true);
  if (time != 0) invoke("FinishAnimation", time);
}

void Cutscene::Click_Skip() {
  pressSkip = false;
  // Comes before the new invoke, which it would otherwise cancel as well.
  cancelInvoke();
  invoke("FinishAnimation", kSkipEnd);
}

void Cutscene::FinishAnimation() {
  CharacterStatus::avoidInput = false;
  object().setActive(false);
  if (engine::world().activeSceneBuildIndex() == kIntroScene) ToLevel1();
}

void Cutscene::ToLevel1() {
  engine::World& w = engine::world();
  const int n = w.sceneCount();
  w.loadScene(layout::kFirstLevelScene);
  w.loadScene(layout::sharedScene(n), true);
  w.loadScene(layout::artSceneOfWorld(0, n), true);
}

}  // namespace game
