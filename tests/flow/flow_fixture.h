/*
 * Runs the flow code in a world that a test fills itself and drives frame by frame. A test
 * registers builders in scenes before it enters those indices, then acts through manual input or
 * direct component calls and steps the world. What follows is judged by the requests in loads, the
 * scenes present in the world, and the save both in memory and on disk.
 */
#pragma once
// The scene-flow fixture: the game's own prefabs, animators and scenes, with a scene loader that
// records the build indices it is asked for and builds what a test puts in a scene.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "elements/star_event.h"
#include "elements/tree_pos.h"
#include "engine/anim/animator.h"
#include "engine/anim/renderers.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "flow/black_panel.h"
#include "flow/cutscene.h"
#include "flow/io_helper.h"
#include "flow/pause.h"
#include "flow/save_data.h"
#include "flow/save_key.h"
#include "flow/show_n_hide.h"
#include "flow/ui_detect_rotation.h"
#include "flow/ui_level_select.h"
#include "flow/ui_manager.h"
#include "flow/ui_pause.h"
#include "flow/ui_succeed.h"
#include "menus/sound_manager.h"
#include "levels/scene_layout.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/gravity_ctrl.h"
#include "player/move_panel_manager.h"
#include "../support/fresh_game.h"

namespace flow_test {

using namespace engine;
using namespace game;
namespace fs = std::filesystem;

inline constexpr int kScenes = 100;

class FlowTest : public qt_test::FreshGameTest {
protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    input = &world.system<InputSystem>().install<ManualInputBackend>();
    world.setSceneCount(kScenes);
    world.setSceneLoader([this](int index, int) {
      loads.push_back(index);
      // An index without a builder still counts as loaded and gives an empty scene, which is
      // enough where a test looks at indices alone.
      if (auto it = scenes.find(index); it != scenes.end()) it->second();
      return true;
    });
    save = &SaveData::ensureOne();
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.step();
  }
  // The count assumes 60 frames a second, and adding 0.5 rounds it to the nearest frame: 0.25 s
  // gives 15.
  void stepSeconds(float seconds) { step(static_cast<int>(seconds * 60 + 0.5f)); }

  /// Makes scene `index` the active one (built by `scenes[index]` when set) and runs a frame.
  void enter(int index) {
    ASSERT_TRUE(world.loadSceneNow(index));
    // Cleared after the load, so loads holds only what is asked for from the first frame on;
    // loaded() still lists the entered scene.
    loads.clear();
    step();
  }

  /// An object with a UI group that receives "Show" and "Hide", at alpha `alpha`.
  Object& panel(const std::string& name, const std::string& tag, float alpha) {
    Object& o = world.createObject(name);
    o.tag = tag;
    // The components and the alpha are set between beginBuild and endBuild, and activateNew comes
    // last, so the object is complete when it is activated.
    world.beginBuild();
    o.addComponent<CanvasGroup>()->alpha = alpha;
    o.addComponent<ShowNHide>();
    world.endBuild();
    world.activateNew(o);
    return o;
  }

  Object& prefab(const std::string& name) {
    Object* o = SceneFiles::instantiatePrefab(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  Object& at(const std::string& path) {
    Object* o = world.find(path);
    if (!o) ADD_FAILURE() << "no active object " << path;
    return *o;
  }
  template <class T>
  T& get(const std::string& path) {
    T* c = at(path).getComponent<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  std::string stateOf(const std::string& path) { return get<Animator>(path).currentState(); }

  /// The build indices of the loaded scenes, in load order.
  std::vector<int> loaded() const {
    std::vector<int> r;
    for (const LoadedScene& s : world.loadedScenes()) r.push_back(s.buildIndex);
    return r;
  }
  // Reads the file back instead of the save in memory, so a change that was not written shows up.
  // A file that yields no data counts as no levels.
  std::vector<Level> savedFile() const { return IOHelper::GetData(save->filename).value_or(std::vector<Level>{}); }
  static std::vector<int> selected(const std::vector<Level>& levels) {
    // Collects every selected index, so a comparison with one record also fails when a second one
    // stays selected or none is.
    std::vector<int> r;
    for (size_t i = 0; i < levels.size(); ++i)
      if (levels[i].select) r.push_back(static_cast<int>(i));
    return r;
  }

  World world;
  ManualInputBackend* input = nullptr;
  SaveData* save = nullptr;
  std::map<int, std::function<void()>> scenes;
  std::vector<int> loads;
};

}  // namespace flow_test
