#pragma once
// Plays one of three authored clips on the audio source of its own object, on request from
// authored button events.
#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"

namespace game {

class ButtonSound : public engine::Component {
public:
  engine::AudioClipPtr move;     // clip number 0
  engine::AudioClipPtr confirm;  // clip number 1
  engine::AudioClipPtr cancel;   // clip number 2

  void visitFields(engine::FieldVisitor& v) override;

  /// Makes clip `soundNo` (0 to 2) the source's clip, then plays the source; any other number
  /// plays the clip it last held.
  void PlayBtnSound(int soundNo);
};

}  // namespace game
