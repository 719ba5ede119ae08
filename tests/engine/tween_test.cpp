// Easing curves and the tween runner: scaled and unscaled time, completion, stopping.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/tween/tween.h"

using namespace engine;

namespace {

class TweenTest : public ::testing::Test {
protected:
  void TearDown() override { Time::setTimeScale(1); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
  World world;
};

}  // namespace

TEST(Ease, CurvesGiveTheirFormulaValuesAndExactEnds) {
  // Expected values worked out from the closed forms: out-quad 1 - (1 - t)^2, out-cubic
  // (t - 1)^3 + 1, out-elastic A 2^(-10t) sin((tD - s) 2pi / P) + 1 with A = 1.70158, P = 0.3 D,
  // s = P / 2pi asin(1 / A).
  struct Case {
    Ease curve;
    float t;
    double expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.25},
      {Ease::Linear, 0.9f, 0.9},
      {Ease::OutQuad, 0.25f, 0.4375},
      {Ease::OutQuad, 0.5f, 0.75},
      {Ease::OutQuad, 0.9f, 0.99},
      {Ease::OutCubic, 0.25f, 0.578125},
      {Ease::OutCubic, 0.5f, 0.875},
      {Ease::OutCubic, 0.9f, 0.999},
      {Ease::OutElastic, 0.1f, 1.8461398477496704},
      {Ease::OutElastic, 0.25f, 0.7008443879120276},
      {Ease::OutElastic, 0.5f, 0.9783662595156455},
      {Ease::OutElastic, 0.75f, 1.00552427172802},
      {Ease::OutElastic, 0.9f, 0.998046875},
  };
  for (const Case& c : cases)
    for (float duration : {0.4f, 1.0f, 3.0f})  // the elastic period scales with D: same shape
      EXPECT_NEAR(ease(c.curve, c.t, duration), c.expected, 2e-6)
          << enumNames(c.curve)[static_cast<int>(c.curve)] << " at t = " << c.t << ", D = " << duration;

  for (Ease curve : {Ease::Linear, Ease::OutQuad, Ease::OutCubic, Ease::OutElastic}) {
    SCOPED_TRACE(enumNames(curve)[static_cast<int>(curve)]);
    EXPECT_EQ(ease(curve, 0.0f, 0.4f), 0.0f);
    EXPECT_EQ(ease(curve, 1.0f, 0.4f), 1.0f) << "the formula alone misses 1 for out-elastic";
    EXPECT_EQ(ease(curve, -0.5f, 0.4f), 0.0f);
    EXPECT_EQ(ease(curve, 1.5f, 0.4f), 1.0f);
    EXPECT_EQ(ease(curve, 0.5f, 0.0f), ease(curve, 0.5f, 1.0f)) << "a zero duration must not divide by zero";
  }
}

TEST_F(TweenTest, ScaledTweenHoldsAtTimeScaleZeroWhileAnUnscaledOneRuns) {
  Object& o = world.createObject("Panel");
  float scaled = 0;
  float unscaled = 0;
  Tween::to(o.ref(), scaled, 1.0f, 1.0f).ease(Ease::Linear);
  Tween::to(o.ref(), unscaled, 1.0f, 1.0f).ease(Ease::Linear).unscaled();
  Time::setTimeScale(0);
  frames(30);
  EXPECT_EQ(scaled, 0.0f);
  EXPECT_NEAR(unscaled, 0.5f, 1e-5f);
  frames(30);
  EXPECT_EQ(unscaled, 1.0f);
  EXPECT_EQ(Tween::countOf(o.ref()), 1) << "the scaled one is waiting, not gone";
  Time::setTimeScale(1);
  frames(15);
  EXPECT_NEAR(scaled, 0.25f, 1e-5f);
}

TEST_F(TweenTest, CompletionStepsRunOnceWhenTheEndValueIsReached) {
  Object& o = world.createObject("Button");
  float v = 0;
  int done = 0;
  float seenAtCompletion = -1;
  Tween::to(o.ref(), v, 1.0f, 0.5f).onComplete([&] {
    ++done;
    seenAtCompletion = v;
  });
  frames(29);
  EXPECT_EQ(done, 0);
  EXPECT_LT(v, 1.0f);
  frames(1);  // 0.5 s at 60 steps a second: the 30th frame ends it
  EXPECT_EQ(done, 1);
  EXPECT_EQ(seenAtCompletion, 1.0f) << "the end value is set before the completion steps run";
  frames(10);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tween::countOf(o.ref()), 0);

  // A completion step may start the next tween on the same target (a fade out, then a new
  // clip): it starts from where the first one ended and runs from the next frame.
  float w = 0;
  Tween::to(o.ref(), w, 1.0f, 0.1f).ease(Ease::Linear).onComplete([&] {
    Tween::to(o.ref(), w, 0.0f, 0.1f).ease(Ease::Linear).onComplete([&] { ++done; });
  });
  frames(6);
  EXPECT_EQ(w, 1.0f);
  EXPECT_EQ(Tween::countOf(o.ref()), 1);
  frames(6);
  EXPECT_EQ(w, 0.0f);
  EXPECT_EQ(done, 2);
}

TEST_F(TweenTest, StopAllStopsOneTargetsTweensWhereTheyAreWithoutCompleting) {
  Object& button = world.createObject("Button");
  Object& other = world.createObject("Other");
  int completed = 0;
  Tween::scale(button, 0.5f, 1.0f).ease(Ease::Linear).onComplete([&] { ++completed; });
  Tween::localMove(button, Vec3(6, 0, 0), 1.0f).ease(Ease::Linear).onComplete([&] { ++completed; });
  float otherValue = 0;
  Tween::to(other.ref(), otherValue, 1.0f, 1.0f).onComplete([&] { ++completed; });
  frames(30);
  EXPECT_EQ(Tween::stopAll(button.ref()), 2);
  const float stoppedScale = button.transform.localScale.x;
  EXPECT_NEAR(stoppedScale, 0.75f, 1e-5f);
  frames(60);
  EXPECT_EQ(button.transform.localScale.x, stoppedScale);
  EXPECT_NEAR(button.transform.localPosition.x, 3.0f, 1e-4f);
  EXPECT_EQ(otherValue, 1.0f) << "another target's tween runs on";
  EXPECT_EQ(completed, 1) << "stopped tweens run no completion step";

  // A tween made after the stop starts from where the stopped one was left.
  Tween::scale(button, 1.0f, 0.5f).ease(Ease::Linear);
  frames(15);
  EXPECT_NEAR(button.transform.localScale.x, (stoppedScale + 1.0f) / 2, 1e-5f);

  // Destroying the target ends its tweens silently as well.
  Tween::scale(button, 2.0f, 0.5f).onComplete([&] { ++completed; });
  world.destroy(button);
  frames(60);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(world.system<Tweens>().size(), 0u);
}

TEST_F(TweenTest, TwoTweensOnOneTargetRunSideBySideAndBothComplete) {
  Object& title = world.createObject("Title");
  float alpha = 0;
  std::vector<std::string> order;
  // A title fading in while it rises, both over 1 s with the default easing.
  Tween::to(title.ref(), alpha, 1.0f, 1.0f).onComplete([&] { order.push_back("alpha"); });
  Tween::localMove(title, Vec3(0, 200, 0), 1.0f).onComplete([&] { order.push_back("move"); });
  frames(30);
  EXPECT_NEAR(alpha, 0.75f, 1e-5f) << "out-quad is the default easing";
  EXPECT_NEAR(title.transform.localPosition.y, 150.0f, 1e-3f);
  frames(30);
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_EQ(title.transform.localPosition.y, 200.0f);
  EXPECT_EQ(order, (std::vector<std::string>{"alpha", "move"}));

  // Two fades of one value: the newer does not cancel the older; the one that ends last holds.
  float volume = 1;
  int fades = 0;
  Tween::to(title.ref(), volume, 0.0f, 0.1f).ease(Ease::Linear).onComplete([&] { ++fades; });
  frames(3);
  Tween::to(title.ref(), volume, 0.5f, 0.1f).ease(Ease::Linear).onComplete([&] { ++fades; });
  frames(2);
  EXPECT_EQ(fades, 0);
  frames(1);  // the first ends 0.1 s after it was made
  EXPECT_EQ(fades, 1);
  frames(3);
  EXPECT_EQ(fades, 2);
  EXPECT_EQ(volume, 0.5f);
}
