#pragma once
// What a level file's header says about the level as a whole, on the level root: the title's
// localisation id (for any screen that names the level), the ambience played while the level
// runs and the art scene shown behind it in place of its world's own.
#include <string>

#include "engine/core/world.h"

namespace game {

class LevelInfo : public engine::Component {
public:
  std::string title;     // localisation id of the level's title; "" when it has none
  std::string ambience;  // the ambience clip's name (under Musics/); "" for none
  int artScene = -1;     // build index of the art scene to show; -1: the world's own

  void visitFields(engine::FieldVisitor& v) override;

  /// The level's info, from the level root (the object tagged "Map"); null when it has none.
  static LevelInfo* current();
  /// Whether `buildIndex` is one of the art scenes of a build of `sceneCount` scenes.
  static bool isArtScene(int buildIndex, int sceneCount);

protected:
  /// Starts the ambience, and swaps the art scene loaded with the level for the level's own.
  void start() override;
};

}  // namespace game
