/*
 * Puts one of three clips into the object's audio source and starts it; the source is looked up at
 * each call, and without one the request is dropped.
 */
#include "menus/button_sound.h"

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"

namespace game {

void ButtonSound::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "move", move);
  engine::field(v, "confirm", confirm);
  engine::field(v, "cancel", cancel);
}

void ButtonSound::PlayBtnSound(int soundNo) {
  engine::AudioSource* source = getComponent<engine::AudioSource>();
  if (!source) return;
  switch (soundNo) {
    case 0: source->clip = move; break;
    case 1: source->clip = confirm; break;
    case 2: source->clip = cancel; break;
    default: break;
  }
  source->Play();
}

}  // namespace game
