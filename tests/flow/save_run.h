#pragma once
// A fixture for the tests of the save file: the shipped content's save key (never one the
// environment names), the flow types registered, and runs of the program, each a new world
// with the one SaveData the program makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "../support/fresh_game.h"
#include "engine/core/world.h"
#include "flow/register_flow.h"
#include "flow/save_data.h"
#include "flow/save_key.h"

namespace flow_test {

class SaveRunTest : public qt_test::FreshEngineTest {
protected:
  void SetUp() override {
    FreshEngineTest::SetUp();
    game::SaveKey::setConfigFile(std::filesystem::path(QT_CONTENT_DIR) / "config.json");
    game::registerFlowTypes();
  }
  void TearDown() override {
    world.reset();
    FreshEngineTest::TearDown();
  }
  // A new run: a new world with the one SaveData made as the program makes it.
  game::SaveData& run() {
    world.reset();
    world = std::make_unique<engine::World>();
    return game::SaveData::ensureOne();
  }

  qt_test::WithoutEnvironment noKeyFromTheEnvironment{game::SaveKey::kEnvironment};  // the configured key is used
  std::unique_ptr<engine::World> world;
};

}  // namespace flow_test
