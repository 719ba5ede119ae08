#pragma once
// What a level file's header says about the level as a whole, on the level root: the title's
// localisation id (for any screen that names the level), the ambience played while the level
// runs and the art scene shown behind it in place of its world's own; and what the level
// builder worked out from the grid for the screens over the level: the free band beside the
// play area that the tutorial's hints (and the level's banner) take.
#include <string>

#include "engine/core/world.h"

namespace game {

class LevelInfo : public engine::Component {
public:
  std::string title;     // localisation id of the level's title; "" when it has none
  std::string ambience;  // the ambience clip's name (under Musics/); "" for none
  int artScene = -1;     // build index of the art scene to show; -1: the world's own
  // The hint band's anchors on the 16 x 9 view (0 to 1, from the bottom left); both zero when
  // the level was not made by the level builder.
  engine::Vec2 hintBandMin{0.0f}, hintBandMax{0.0f};
  // How far the play area reaches from the view's centre (view units); zero when unknown.
  engine::Vec2 playReach{0.0f};

  void visitFields(engine::FieldVisitor& v) override;

  bool hasHintBand() const { return hintBandMax.x > hintBandMin.x && hintBandMax.y > hintBandMin.y; }
  /// The hint band's anchors on the screen as it is now: worked out again for its shape (the
  /// free band of a tall screen is above the play area, of a wide one beside it); the band of
  /// the 16 x 9 view where the play area's reach is unknown.
  void hintBandOnScreen(engine::Vec2& min, engine::Vec2& max) const;

  /// The level's info, from the level root (the object tagged "Map"); null when it has none.
  static LevelInfo* current();

protected:
  /// Starts the ambience, and swaps the art scene loaded with the level for the level's own.
  void start() override;
};

}  // namespace game
