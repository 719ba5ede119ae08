#include "levels/level_info.h"

#include <vector>

#include "engine/input/input.h"
#include "levels/level_builder.h"
#include "levels/scene_layout.h"
#include "menus/sound_manager.h"

namespace game {

void LevelInfo::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "title", title);
  engine::field(v, "ambience", ambience);
  engine::field(v, "artScene", artScene);
  engine::field(v, "hintBandMin", hintBandMin);
  engine::field(v, "hintBandMax", hintBandMax);
  engine::field(v, "playReach", playReach);
}

LevelInfo* LevelInfo::current() {
  engine::Object* map = engine::world().findWithTag("Map");
  return map ? map->getComponent<LevelInfo>() : nullptr;
}

void LevelInfo::start() {
  if (!ambience.empty())
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayAmbience(ambience, true);
  if (artScene < 0) return;
  // The level loads with its world's art scene added; only when one came with it is it
  // replaced (a load that keeps the previous background loads none, and keeps that one).
  engine::World& w = engine::world();
  std::vector<int> others;
  bool own = false;
  for (const engine::LoadedScene& s : w.loadedScenes()) {
    if (!layout::isArtScene(s.buildIndex, w.sceneCount())) continue;
    if (s.buildIndex == artScene) own = true;
    else others.push_back(s.buildIndex);
  }
  if (others.empty()) return;
  for (int index : others) w.unloadScene(index);
  if (!own) w.loadScene(artScene, true);
}

}  // namespace game

namespace game {

void LevelInfo::hintBandOnScreen(engine::Vec2& min, engine::Vec2& max) const {
  min = hintBandMin;
  max = hintBandMax;
  if (!hasHintBand() || playReach.x <= 0 || playReach.y <= 0) return;
  const HintBand band = hintBand(playReach, viewHalfOn({static_cast<float>(engine::Screen::width()),
                                                        static_cast<float>(engine::Screen::height())}));
  min = band.min;
  max = band.max;
}

}  // namespace game
