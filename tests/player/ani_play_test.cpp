// The character's sprite-sheet animation: which cells it shows, when it steps, and that it
// holds while the time scale is not 1.
#include "player_fixture.h"

#include <cmath>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/anim/renderers.h"
#include "engine/content/scene_file.h"
#include "engine/core/time.h"
#include "player/ani_play.h"
#include "player/character_movement.h"

namespace player_test {
namespace {

class AniPlayTest : public PlayerFixture {
protected:
  AniPlay& sheet(int speed) {
    Object& o = world.createObject("Picture");
    world.beginBuild();
    o.addComponent<MeshRenderer>();
    auto* a = o.addComponent<AniPlay>();
    a->speed = speed;
    world.endBuild();
    world.activateNew(o);
    return *a;
  }
  /// The cell shown: (column, row from the top, starting at 1).
  static std::pair<int, int> cell(AniPlay& a) {
    const Vec2 offset = a.getComponent<MeshRenderer>()->material().mainTextureOffset;
    return {static_cast<int>(std::lround(offset.x / a.offsetX)), a.divisionY - static_cast<int>(std::lround(offset.y / a.offsetY))};
  }
  /// The columns shown at each of the next `steps` frames.
  std::vector<int> columns(AniPlay& a, int steps) {
    std::vector<int> shown;
    for (int i = 0; i < steps; ++i) {
      step();
      shown.push_back(cell(a).first);
    }
    return shown;
  }
};

TEST_F(AniPlayTest, IdlePlaysTheTopRowBackAndForthTouchingEachEndOnce) {
  AniPlay& a = sheet(1);
  EXPECT_EQ(columns(a, 17), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2}));
  EXPECT_EQ(cell(a).second, 1);
  EXPECT_EQ(a.getComponent<MeshRenderer>()->material().mainTextureScale, Vec2(0.125f, 0.125f));
}

TEST_F(AniPlayTest, AStatusChangeRestartsAtItsFirstFrameAndShortRowsLoop) {
  AniPlay& a = sheet(1);
  step(5);
  CharacterStatus::moveStatus = "JumpR";
  EXPECT_EQ(columns(a, 6), (std::vector<int>{0, 1, 2, 3, 0, 1}));
  EXPECT_EQ(cell(a).second, 6);
  CharacterStatus::moveStatus = "PushToLeft";
  EXPECT_EQ(columns(a, 9), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
  EXPECT_EQ(cell(a).second, 5);
  CharacterStatus::moveStatus = "Dancing";  // not on the sheet: nothing changes
  EXPECT_EQ(columns(a, 2), (std::vector<int>{0, 0}));
  EXPECT_EQ(cell(a).second, 5);
  // The fall and landing frames share the eighth row, each from a column of its own.
  CharacterStatus::moveStatus = "FallL";
  EXPECT_EQ(columns(a, 4), (std::vector<int>{3, 4, 5, 3}));
  EXPECT_EQ(cell(a).second, 8);
  CharacterStatus::moveStatus = "LandR";
  EXPECT_EQ(columns(a, 2), (std::vector<int>{6, 6}));
  CharacterStatus::moveStatus = "JumpL";
  EXPECT_EQ(columns(a, 2), (std::vector<int>{0, 1})) << "a row that starts at column 0 starts there again";
}

TEST_F(AniPlayTest, ThePictureStepsOnMultiplesOfSpeedAndHoldsAtAnyOtherTimeScale) {
  AniPlay& a = sheet(8);
  std::vector<int64_t> steps;
  int last = a.timeOffset;
  for (int i = 0; i < 40; ++i) {
    step();
    if (a.timeOffset != last) steps.push_back(Time::frameCount());
    last = a.timeOffset;
  }
  EXPECT_EQ(steps, (std::vector<int64_t>{8, 16, 24, 32, 40}));

  for (float scale : {0.0f, 0.5f, 2.0f}) {
    SCOPED_TRACE(scale);
    Time::setTimeScale(scale);
    const auto before = cell(a);
    CharacterStatus::moveStatus = scale == 0.5f ? "WalkR" : "Idle";
    step(24);
    EXPECT_EQ(cell(a), before);
  }
}

// The feet of the walking rows do not slide: a foot drawn on the ground in two cells in a row
// moves back between them by as far as the character walks while a cell shows, and in every cell
// a foot is on the ground.
TEST_F(AniPlayTest, AFootOnTheGroundStaysWhereItWasPutDownWhileTheCharacterWalks) {
  Object* player = SceneFiles::instantiatePrefab("player");
  ASSERT_NE(player, nullptr);
  const AniPlay* a = player->findChild("Picture")->getComponent<AniPlay>();
  const float walked = player->getComponent<CharacterMovement>()->moveSpeed * static_cast<float>(a->speed) / 60.0f;
  pugi::xml_document svg;
  ASSERT_TRUE(svg.load_file((std::filesystem::path(QT_CONTENT_DIR) / "art" / "player_sheet.svg").c_str()));
  const pugi::xml_node root = svg.child("svg");
  const float cell = root.attribute("width").as_float() / static_cast<float>(a->divisionX);  // pixels a unit
  // A foot: its x from the body's centre and whether it is on the ground, cell by cell.
  struct Foot {
    float x;
    bool down;
  };
  std::vector<std::vector<Foot>> feet(static_cast<size_t>(a->divisionY * a->divisionX));
  std::vector<float> body(feet.size(), -1);
  for (const pugi::xml_node e : root.children("ellipse")) {
    const float cx = e.attribute("cx").as_float(), cy = e.attribute("cy").as_float();
    const size_t i = static_cast<size_t>(static_cast<int>(cy / cell) * a->divisionX + static_cast<int>(cx / cell));
    if (i >= feet.size()) continue;
    if (e.attribute("rx").as_float() == 10 && e.attribute("ry").as_float() == 6)
      feet[i].push_back({cx, cy >= std::floor(cy / cell) * cell + 0.9f * cell});
    else if (body[i] < 0 && e.attribute("stroke-width").as_float() == 4)
      body[i] = cx;
  }
  for (const int row : {2, 3}) {  // walking right, walking left
    const float facing = row == 2 ? 1.0f : -1.0f;
    for (int column = 0; column < a->divisionX; ++column) {
      SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
      const size_t now = static_cast<size_t>((row - 1) * a->divisionX + column);
      const size_t next = static_cast<size_t>((row - 1) * a->divisionX + (column + 1) % a->divisionX);
      ASSERT_EQ(feet[now].size(), 2u);
      ASSERT_EQ(feet[next].size(), 2u);
      EXPECT_TRUE(feet[now][0].down || feet[now][1].down);
      for (size_t side = 0; side < 2; ++side) {
        if (!feet[now][side].down || !feet[next][side].down) continue;
        EXPECT_NEAR((feet[next][side].x - body[next]) - (feet[now][side].x - body[now]), -facing * walked * cell, 1.0f);
      }
    }
  }
  world.destroy(*player);
}

}  // namespace
}  // namespace player_test
