/*
 * Steps a new world once and expects a frame count of one.
 */
#include <gtest/gtest.h>
#include "engine/core/world.h"
TEST(Smoke, WorldSteps) { engine::World w; w.step(); EXPECT_EQ(engine::Time::frameCount(), 1); }
