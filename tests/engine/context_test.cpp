// The engine's context: a fresh one is what a new program has, whatever the previous session
// changed; a scoped one gives the caller's state back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/content/resources.h"
#include "engine/core/context.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class ContextTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "qt-context-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    Context::startFresh();
    fs::remove_all(dir);
  }

  // Leaves a mark on every part of the context that a session may change.
  void changeEverything() {
    Time::setTimeScale(0.25f);
    Random::seed(7);
    Log::once(Log::Level::Info, "said once");
    ASSERT_GE(Layers::add("Level Extra"), Layers::kFirstUserLayer);
    Resources::setContentRoot(dir / "content");
    DataDir::set(dir / "data");
    Settings::shared().setInt("Volume", 3);
  }
  fs::path dir;
};

}  // namespace

TEST_F(ContextTest, AFreshContextForgetsWhatTheLastSessionChangedButNotWhatItSaved) {
  Random::seed(0);
  const uint64_t firstOfSeed0 = Random::next();
  changeEverything();
  Context::startFresh();

  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(Random::next(), firstOfSeed0) << "a fresh source is seeded with 0";
  LogCapture log;
  Log::once(Log::Level::Info, "said once");
  EXPECT_TRUE(log.contains("said once")) << "a new session says its once-messages again";
  EXPECT_EQ(Layers::fromName("Level Extra"), -1);
  EXPECT_EQ(Layers::fromName("Default"), Layers::kDefault);
  EXPECT_EQ(Resources::contentRoot(), fs::path("content"));
  EXPECT_NE(DataDir::resolve(), dir / "data");
  // The setting reached its file before the context went.
  Settings stored(dir / "data" / "settings.json");
  EXPECT_EQ(stored.getInt("Volume"), 3);
}

TEST_F(ContextTest, AScopedContextIsFreshAndGivesTheCallersStateBack) {
  Layers::define(20, "Program Layer");
  changeEverything();
  {
    ScopedContext run;
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Layers::fromName("Level Extra"), -1);
    EXPECT_EQ(Layers::fromName("Program Layer"), 20) << "defined layers are in every context";
    EXPECT_EQ(Resources::contentRoot(), fs::path("content"));
    World world;  // a world of the run's own
    EXPECT_TRUE(World::exists());
  }
  EXPECT_FALSE(World::exists());
  EXPECT_EQ(Time::timeScale(), 0.25f);
  EXPECT_GE(Layers::fromName("Level Extra"), Layers::kFirstUserLayer);
  EXPECT_EQ(Resources::contentRoot(), dir / "content");
  EXPECT_EQ(DataDir::resolve(), dir / "data");
  EXPECT_EQ(Settings::shared().getInt("Volume"), 3);
}
