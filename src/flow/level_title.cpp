#include "flow/level_title.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "levels/level_builder.h"
#include "levels/level_info.h"
#include "levels/scene_layout.h"
#include "menus/read_local_file.h"

namespace game {

namespace {

// Canvas units that the banner takes across at least: a level title and its number on one line.
constexpr float kBannerMinWidth = 420.0f;

// Whether two anchor rectangles of a full-screen canvas overlap.
bool overlaps(engine::Vec2 aMin, engine::Vec2 aMax, engine::Vec2 bMin, engine::Vec2 bMax) {
  return aMin.x < bMax.x && bMin.x < aMax.x && aMin.y < bMax.y && bMin.y < aMax.y;
}

}  // namespace

void LevelTitle::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "banner", banner);
  engine::field(v, "fadeTime", fadeTime);
  engine::field(v, "holdTime", holdTime);
}

std::string LevelTitle::levelNumber(int buildIndex) {
  const int level = layout::levelOfScene(buildIndex);
  if (level == 0) return "";
  return std::to_string(layout::worldOfLevel(level) + 1) + "-" + std::to_string(layout::levelInWorld(level));
}

std::string LevelTitle::line() {
  std::string number = levelNumber(engine::world().activeSceneBuildIndex());
  std::string title;
  if (const LevelInfo* info = LevelInfo::current(); info && !info->title.empty())
    title = ReadLocalFile::GetLocalText(info->title).text.value_or("");
  if (number.empty()) return title;
  if (title.empty()) return number;
  return number + "  " + title;
}

void LevelTitle::update() {
  engine::Text* label = getComponent<engine::Text>();
  const int language = static_cast<int>(ReadLocalFile::_nowLocalType);
  // Until an object tagged "Map" exists, titled_ stays false and the line is rebuilt every frame,
  // so a text made too early is replaced.
  if (label && (language != language_ || !titled_)) {
    language_ = language;
    titled_ = engine::world().findWithTag("Map") != nullptr;
    label->text = line();
  }
  if (banner && !bannerStarted_) {
    bannerStarted_ = true;
    startBanner();
  }
}

bool LevelTitle::coversAHint() const {
  const auto* own = getComponent<engine::RectTransform>();
  const engine::Object* hints = engine::world().find("TutorHints");
  if (!own || !hints) return false;
  // Where the hints stand on this screen (as HintBandFit places them), else where they are now.
  engine::Vec2 min, max;
  if (const LevelInfo* info = LevelInfo::current(); info && info->hasHintBand()) {
    info->hintBandOnScreen(min, max);
    return !hints->children().empty() && overlaps(own->anchorMin, own->anchorMax, min, max);
  }
  for (const engine::Object* hint : hints->children())
    if (const auto* rect = hint->getComponent<engine::RectTransform>();
        rect && overlaps(own->anchorMin, own->anchorMax, rect->anchorMin, rect->anchorMax))
      return true;
  return false;
}

void LevelTitle::placeBanner() {
  auto* rect = getComponent<engine::RectTransform>();
  const LevelInfo* info = LevelInfo::current();
  if (!rect || !info || !info->hasHintBand()) return;
  // The free band that the level's hints would take on this screen: above the play area it is
  // the band's own top strip; left of it, the top of that band, below the pause button's height.
  HintBand band;
  info->hintBandOnScreen(band.min, band.max);
  if (band.max.y >= 1.0f && band.min.x > 0.0f) {
    rect->anchorMin = {band.min.x, std::max(band.min.y, rect->anchorMin.y)};
    rect->anchorMax = band.max;
  } else {
    // A band beside the level may be too narrow for a title on one line: the banner is then
    // as wide as a title needs, over the corner of the level for the moment it shows.
    const engine::Canvas* canvas = object().getComponentInParent<engine::Canvas>();
    const float width = canvas ? canvas->size().x : 0.0f;
    rect->anchorMin.x = band.min.x;
    rect->anchorMax.x = width > 0 ? std::max(band.max.x, band.min.x + kBannerMinWidth / width) : band.max.x;
  }
}

void LevelTitle::startBanner() {
  engine::CanvasGroup* group = getComponent<engine::CanvasGroup>();
  if (!group) return;
  // Hidden first, so a banner that would cover a hint stays invisible after the early return.
  group->alpha = 0;
  placeBanner();
  if (coversAHint()) return;
  // The times are copied into the callback, so it does not read this component later. A fade of
  // 0.5 and a hold of 2 take 3 seconds in all.
  engine::UiTweens::fade(*group, 1, fadeTime).onComplete([group, fade = fadeTime, hold = holdTime] {
    engine::UiTweens::fade(*group, 0, fade).delay(hold);
  });
}

}  // namespace game
