// The character's sprite-sheet animation: which cells it shows, when it steps, and that it
// holds while the time scale is not 1.
#include "player_fixture.h"

#include <cmath>

#include "engine/anim/renderers.h"
#include "engine/core/time.h"
#include "player/ani_play.h"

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

}  // namespace
}  // namespace player_test
