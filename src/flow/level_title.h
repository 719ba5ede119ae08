#pragma once
// The line that names the level being played, "W-N  Title" (its world and place in the world,
// then its localised title), on a text element of its own object. It follows the language: the
// text is rebuilt when the language changes and while the level root is not there yet. As a
// banner it also fades its object's UI group in and out once when the level starts, in the top
// of the free band beside the play area that the level's tutorial hints would take (the band
// above it, else the one on its left, clear of the pause button), unless it would cover a hint.
#include <string>

#include "engine/core/world.h"

namespace game {

class LevelTitle : public engine::Component {
public:
  /// Fades in, holds and fades out once at the start (on the object's UI group).
  bool banner = false;
  /// Seconds of the fade in (and of the fade out), and of the hold between them.
  float fadeTime = 0.4f;
  float holdTime = 1.2f;

  void visitFields(engine::FieldVisitor& v) override;

  /// "W-N" for the level scene `buildIndex` (3 to 92), "" for any other scene.
  static std::string levelNumber(int buildIndex);
  /// The line for the active scene: its number and, two spaces on, the title of the level
  /// root's LevelInfo in the current language; either part alone when the other is missing.
  static std::string line();

protected:
  void update() override;

private:
  // Whether a tutorial hint of the scene could show where this banner does.
  bool coversAHint() const;
  // Moves the banner into the free band of the level being played (levels made by the level
  // builder, which hands the band to the level root's LevelInfo).
  void placeBanner();
  void startBanner();

  int language_ = -1;
  bool titled_ = false;  // the line was built with the level's title
  bool bannerStarted_ = false;
};

}  // namespace game
