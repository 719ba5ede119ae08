#include "flow/ui_manager.h"

#include "engine/input/input.h"

#include "flow/black_panel.h"
#include "flow/cutscene.h"
#include "flow/editor_play.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"
#include "levels/scene_layout.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"

namespace game {

namespace {

bool visible(const engine::Ref<engine::CanvasGroup>& group) { return group && group->alpha != 0; }

}  // namespace

void UIManager::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "ui_Succeed", ui_Succeed);
  engine::field(v, "ui_Fail", ui_Fail);
  engine::field(v, "ui_Pause", ui_Pause);
  engine::field(v, "ui_Pause_V", ui_Pause_V);
  engine::field(v, "fakeBlackPanel", fakeBlackPanel);
  engine::field(v, "cutscene", cutscene);
  engine::field(v, "clickPause", clickPause);
}

int UIManager::continueArtScene(int b, int sceneCount) { return layout::artSceneOfLevelScene(b + 1, sceneCount); }

int UIManager::replayArtScene(int b, int sceneCount) { return layout::artSceneOfLevelScene(b, sceneCount); }

void UIManager::start() { cutscene = engine::world().findWithTag("Cutscene"); }

void UIManager::update() {
  // The fail menu fades in while input is still held off after a death; it counts as shown from
  // its first frame, so that nothing (a tilted device, say) turns the level behind it in the
  // frame that it lets input go again.
  if (CharacterStatus::avoidInput) {
    if (visible(ui_Succeed) || visible(ui_Fail)) UIShown = true;
    return;
  }
  if (engine::Object* c = cutscene.get())
    if (Cutscene* scene = c->getComponent<Cutscene>(); scene && scene->playOnStart && c->activeInHierarchy()) return;
  if (visible(ui_Succeed) || visible(ui_Fail) || visible(ui_Pause) || visible(ui_Pause_V)) {
    UIShown = true;
    return;
  }
  UIShown = false;
  if (!clickPause) return;
  clickPause = false;
  // The layouts follow a phone's screen as it turns with the device. A screen that stays where
  // it is (a desktop's) keeps the layout of the level's start, gravity direction 3, however the
  // level has turned: a turned layout would read sideways there.
  const int d = engine::Input::screenTurnsWithDevice() ? GravityCtrl::gravityDirection : 3;
  const bool side = d == 1 || d == 3;
  engine::CanvasGroup* panel = side ? ui_Pause.get() : ui_Pause_V.get();
  if (!panel) return;
  const bool halfTurn = d == 1 || d == 2;
  panel->object().transform.setEulerAngles(engine::Vec3(0, 0, halfTurn ? 180.0f : 0.0f));
  panel->object().broadcastMessage("Show");
}

void UIManager::Click_Pause() {
  clickPause = true;
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(SoundList::sound_button);
}

void UIManager::ContinueButton() {
  engine::World& w = engine::world();
  const int b = w.activeSceneBuildIndex();
  const int n = w.sceneCount();
  if (SoundManager* sound = SoundManager::Instance()) sound->StopAmbience();
  startFade();
  BlackPanel::shouldDestroyScene = true;
  if (EditorPlay::active()) {
    // A level played from the editor leads back to the editor, not to the next level.
    BlackPanel::levelToLoad = layout::kMenuScene;
    return;
  }
  if (b == layout::lastLevelFromEnd(n)) {
    // After the last level: back to the logo scene, and from there to the menu.
    BlackPanel::levelToLoad = layout::kLogoScene;
    return;
  }
  BlackPanel::levelToLoad = b + 1;
  BlackPanel::artSceneToLoad = continueArtScene(b, n);
}

void UIManager::ReplayButton() {
  engine::World& w = engine::world();
  const int b = w.activeSceneBuildIndex();
  BlackPanel::shouldDestroyScene = true;
  BlackPanel::levelToLoad = b;
  BlackPanel::artSceneToLoad = replayArtScene(b, w.sceneCount());
  startFade();
}

void UIManager::HomeButton() {
  BlackPanel::shouldDestroyScene = true;
  BlackPanel::levelToLoad = layout::kMenuScene;
  startFade();
  if (SoundManager* sound = SoundManager::Instance()) sound->StopAmbience();
}

void UIManager::resetClassState() {
  UIShown = false;
}

void UIManager::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "UIShown", UIShown);
}

}  // namespace game
