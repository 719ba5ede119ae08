#include "player/ani_play.h"

#include <algorithm>

#include "engine/core/time.h"
#include "player/character_status.h"

namespace game {

namespace {

// Each status the sheet knows: its row (1 = top), how many frames of it play (0 means every
// column, back and forth) and the column its frames start at. The fall and landing frames
// share the eighth row. Matched in this order.
struct SheetRow {
  const char* status;
  int row;
  int frames;
  int first = 0;
};
constexpr SheetRow kRows[] = {
    {"Idle", 1, 0},       {"WalkR", 2, 8},       {"WalkL", 3, 8},      {"JumpR", 6, 4},
    {"JumpL", 7, 4},      {"PushToRight", 4, 8}, {"PushToLeft", 5, 8}, {"FallR", 8, 3, 0},
    {"FallL", 8, 3, 3},   {"LandR", 8, 1, 6},    {"LandL", 8, 1, 7},
};

}  // namespace

void AniPlay::visitFields(engine::FieldVisitor& v) {
  engine::field(v, "speed", speed);
  engine::fieldBounded(v, "divisionX", divisionX, 1, kMaxDivision);
  engine::fieldBounded(v, "divisionY", divisionY, 1, kMaxDivision);
  engine::field(v, "offsetX", offsetX);
  engine::field(v, "offsetY", offsetY);
  engine::field(v, "timeOffset", timeOffset);
  engine::field(v, "moveStatus", moveStatus);
  engine::field(v, "returned", returned);
  engine::field(v, "firstColumn", firstColumn);
}

void AniPlay::start() {
  renderer_ = getComponent<engine::MeshRenderer>();
  moveStatus = "Idle";
  firstColumn = 0;
  // A sheet of no cells (set by code) would make the cell size infinite: it has one.
  divisionX = std::clamp(divisionX, 1, kMaxDivision);
  divisionY = std::clamp(divisionY, 1, kMaxDivision);
  offsetX = 1.0f / static_cast<float>(divisionX);
  offsetY = 1.0f / static_cast<float>(divisionY);
  if (engine::MeshRenderer* r = renderer_.get()) {
    engine::Material& m = r->material();
    m.mainTextureScale = engine::Vec2(offsetX, offsetY);
    m.mainTextureOffset = engine::Vec2(0, offsetY * static_cast<float>(divisionY - 1));
  }
}

void AniPlay::update() {
  if (engine::Time::timeScale() != 1.0f) return;
  for (const SheetRow& r : kRows)
    if (CharacterStatus::moveStatus == r.status) {
      ChangeTex(r.row, r.frames > 0 ? r.frames : divisionX, r.first);
      return;
    }
}

void AniPlay::show(int lineNo) {
  if (engine::MeshRenderer* r = renderer_.get())
    r->material().mainTextureOffset =
        engine::Vec2(offsetX * static_cast<float>(firstColumn + timeOffset), offsetY * static_cast<float>(divisionY - lineNo));
}

void AniPlay::ChangeTex(int lineNo, int texNum, int first) {
  if (CharacterStatus::moveStatus != moveStatus) {
    timeOffset = 0;
    firstColumn = first;
    show(lineNo);
    moveStatus = CharacterStatus::moveStatus;
  }
  // A speed of 0 or less would never divide the frame counter: the picture holds.
  if (speed <= 0 || engine::Time::frameCount() % speed != 0) return;
  if (moveStatus == "Idle") {
    show(lineNo);
    timeOffset += returned ? -1 : 1;
    if (timeOffset == divisionX - 1) returned = true;
    else if (timeOffset == 0) returned = false;
  } else {
    if (timeOffset == texNum) timeOffset = 0;
    show(lineNo);
    ++timeOffset;
  }
}

}  // namespace game
