#include "elements/star_event.h"

#include "elements/level_record.h"
#include "engine/anim/animator.h"
#include "engine/anim/renderers.h"
#include "menus/sound_list.h"
#include "menus/sound_manager.h"

namespace game {

void StarEvent::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "greyStar1", greyStar1);
  engine::field(v, "greyStar2", greyStar2);
}

void StarEvent::start() {
  // A star switched on during play (by the tutorial, in any level) keeps the count of the stars
  // taken before it; in the first level's scene no star resets it.
  if (engine::world().activeSceneBuildIndex() != layout::kFirstLevelScene && !revealedInPlay) starCollected = 1;
}

void StarEvent::switchOffCollider() {
  if (engine::BoxCollider* box = getComponent<engine::BoxCollider>()) box->setEnabled(false);
}

void StarEvent::onTriggerEnter(engine::Collider& other) {
  const std::string& tag = other.object().tag;
  if (tag == "Player") {
    switchOffCollider();
    const int n = starCollected;
    starCollected = n + 1;
    // The sound follows the order of collection, not the star.
    const std::string* sound = n == 1   ? &SoundList::sound_game_star1
                               : n == 2 ? &SoundList::sound_game_star2
                               : n == 3 ? &SoundList::sound_game_star3
                                        : nullptr;
    if (sound)
      if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(*sound);
    if (engine::Animator* a = getComponent<engine::Animator>()) a->Play("StarCollected");
  } else if (tag == "Boss") {
    const std::vector<engine::SpriteRenderer*> sprites = object().getComponentsInChildren<engine::SpriteRenderer>();
    if (sprites.size() > 0) sprites[0]->sprite = greyStar1;
    if (sprites.size() > 1) sprites[1]->sprite = greyStar2;
    switchOffCollider();
  }
}

void StarEvent::DestroyStar() { engine::world().destroy(object()); }

void StarEvent::resetClassState() {
  starCollected = 1;
}

void StarEvent::visitClassState(engine::FieldVisitor& v) {
  engine::field(v, "starCollected", starCollected);
}

}  // namespace game
