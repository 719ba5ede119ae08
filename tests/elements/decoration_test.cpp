// Background and decoration: the texture strip's back-and-forth sequence, the parallax layers'
// offsets, and grass that sways in the direction "Grass1" sets.
#include "elements/animated_bkgd.h"
#include "elements/object_anim.h"
#include "elements_fixture.h"
#include "engine/anim/renderers.h"
#include "engine/core/time.h"
#include "player/character_status.h"

namespace elements_test {
namespace {

class ElementsDecorationTest : public ElementsFixture {};

// Samples are taken only when the frame count is a multiple of ten, when the strip is expected to
// step. The expected list turns at 3 and at 0 without repeating either, so a doubled end frame
// would fail. The limit of 200 frames keeps the loop finite if no samples come.
TEST_F(ElementsDecorationTest, TheStripPlaysItsFramesBackAndForthShowingEachEndOnce) {
  load("decoration");
  MeshRenderer& strip = get<MeshRenderer>("Strip");
  std::vector<int> frames;
  for (int i = 0; frames.size() < 10 && i < 200; ++i) {
    step();
    // One strip frame is a quarter of the texture, so an offset of 0.5 gives index 2; rounding
    // absorbs float error.
    if (Time::frameCount() % 10 == 0) frames.push_back(static_cast<int>(std::lround(strip.material().mainTextureOffset.x * 4)));
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1, 2, 3}));
}

TEST_F(ElementsDecorationTest, BackgroundLayersFollowTheCharacterAtTheParallaxFactor) {
  load("decoration");
  CharacterStatus::canMove = false;
  placeAt(player(), Vec3(2, 1, 0));
  step();
  for (int k = 0; k < 7; ++k) {
    const Vec3 p = at("Background/Layer" + std::to_string(k)).transform.position();
    // Layer 3, for example, belongs at x = 0.3 * 2.3 = 0.69 and y = 0.3 * 1.3 = 0.39.
    EXPECT_NEAR(p.x, 0.3f * (2 + 0.1f * k), 1e-5f) << k;
    EXPECT_NEAR(p.y, 0.3f * (1 + 0.1f * k), 1e-5f) << k;
    EXPECT_EQ(p.z, 10.0f + k) << "each layer keeps its depth";
  }
}

TEST_F(ElementsDecorationTest, AllGrassSwaysTheWayGrass1TurnsAtItsBounds) {
  load("decoration");
  Object& leader = at("Grass/Grass1");
  Object& other = at("Grass/Grass2");
  EXPECT_FALSE(AnimatedBkgd::toRight);
  EXPECT_LT(get<AnimatedBkgd>("Grass/Grass2").speed, 0) << "all move toward -x";
  // One frame moves the grass 0.4 / 60, about 0.0067, so -3.695 becomes about -3.7017 and crosses
  // the bound.
  leader.transform.localPosition.x = -3.695f;  // one frame from its left bound
  other.transform.localPosition.x = 0;
  step();
  EXPECT_TRUE(AnimatedBkgd::toRight) << "Grass1 passed -3.7";
  const float x = other.transform.localPosition.x;
  step();
  EXPECT_NEAR(other.transform.localPosition.x - x, 0.4f / 60, 1e-5f) << "the others follow, wherever they are";
  leader.transform.localPosition.x = 3.9f;
  step();
  EXPECT_FALSE(AnimatedBkgd::toRight);
}

}  // namespace
}  // namespace elements_test
