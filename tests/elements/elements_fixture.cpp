/*
 * Sets up a world for each test, loads one fixture scene into it as a chosen level, and offers
 * helpers to steer, step and inspect it. SetUp prepares the content folder, the recorded sound and
 * the manual input, and load then builds on them. The build index given to load is kept, because
 * savedRecord later finds the level's place in the save file from it. Saves are checked by reading
 * the file back from disk, not through the live SaveData object.
 */
#include "elements_fixture.h"

#include <stdlib.h>

#include "app/runner.h"
#include "elements/animated_bkgd.h"
#include "elements/boss_event.h"
#include "elements/star_event.h"
#include "elements/transport.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/platform/crypto.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/settings.h"
#include "flow/io_helper.h"
#include "flow/ui_manager.h"
#include "flow/save_key.h"
#include "menus/sound_manager.h"
#include "player/character_float.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/death_event.h"
#include "player/gravity_ctrl.h"
#include "player/move_panel_manager.h"

namespace elements_test {

namespace fs = std::filesystem;

namespace {

// The effects the elements play, as clips of the test's content folder.
const char* const kEffects[] = {"Star 1", "Star 2", "Star 3", "switch", "rotate", "jump"};

// A content folder of the game's prefabs and animators, the fixtures' own animators, and a
// short tone for every effect, so that played sounds are recorded.
void makeContent(const fs::path& root) {
  const fs::path game(QT_CONTENT_DIR), data(QT_TEST_DATA_DIR);
  fs::create_directories(root / "anim");
  fs::create_directories(root / "Resources" / "Sounds");
  fs::create_directory_symlink(game / "prefabs", root / "prefabs");
  // The animators come from two folders, so each file is linked singly into one real folder. A
  // file name present in both makes create_symlink throw, so a fixture animator needs a name that
  // the game does not use.
  for (const fs::path& folder : {game / "anim", data / "elements" / "anim"})
    for (const auto& e : fs::directory_iterator(folder)) fs::create_symlink(e.path(), root / "anim" / e.path().filename());
  fs::copy_file(game / "config.json", root / "config.json");
  for (const char* name : kEffects)
    fs::copy_file(data / "Resources" / "Sounds" / "Beep.wav", root / "Resources" / "Sounds" / (std::string(name) + ".wav"));
}

}  // namespace

void ElementsFixture::SetUp() {
  FreshGameTest::SetUp();
  makeContent(dir / "content");
  qt_test::useContent(dir / "content");
  audio = &RecordingAudioBackend::installNew();
  input = &world.system<InputSystem>().install<ManualInputBackend>();
}

void ElementsFixture::load(const std::string& name, int index) {
  buildIndex = index;
  SaveData::ensureOne();
  const fs::path file = fs::path(QT_TEST_DATA_DIR) / "elements" / (name + ".json");
  world.setSceneCount(100);
  // The loader ignores the index it is asked for: any later scene load in the same test gives this
  // fixture file again.
  world.setSceneLoader([file](int, int) { return SceneFiles::loadFile(file); });
  ASSERT_TRUE(world.loadSceneNow(index)) << file;
  step();
}

void ElementsFixture::step(int frames) {
  for (int i = 0; i < frames; ++i) world.step();
}

Object& ElementsFixture::at(const std::string& path) {
  Object* o = world.find(path);
  if (!o) ADD_FAILURE() << "no active object " << path;
  return *o;
}

Object& ElementsFixture::player() {
  Object* o = world.findWithTag("Player");
  if (!o) ADD_FAILURE() << "no character";
  return *o;
}

void ElementsFixture::placeAt(Object& o, Vec3 position) {
  o.transform.setPosition(position);
  world.system<Physics>().syncTransforms();
}

void ElementsFixture::setGravity(int direction) {
  // A scene without a "Map" object or its GravityCtrl still gets the direction, which is static.
  if (Object* map = world.findWithTag("Map"))
    if (GravityCtrl* g = map->getComponent<GravityCtrl>()) g->levelRotationEnabled = false;
  GravityCtrl::gravityDirection = direction;
}

void ElementsFixture::walk(int direction) {
  MovePanelManager* panels = MovePanelManager::Instance();
  ASSERT_NE(panels, nullptr) << "the fixture scene needs a MovePanelManager";
  panels->moveDir = direction;
}

SaveData& ElementsFixture::save() { return *world.findObjectOfType<SaveData>(); }

std::vector<Level> ElementsFixture::savedFile() const {
  return IOHelper::GetData((dir / "data" / "GameData.sav").string()).value_or(std::vector<Level>{});
}

Level ElementsFixture::savedRecord() const {
  const std::vector<Level> levels = savedFile();
  // Records start at build index 3, so index 10 reads record 7. An index below 3 wraps to a huge
  // size_t, fails the bounds check and gives the -1 record, as does a missing or unreadable save.
  const size_t i = static_cast<size_t>(buildIndex - 3);
  return i < levels.size() ? levels[i] : Level{-1, -1, false};
}

std::vector<std::string> ElementsFixture::effects() const {
  std::vector<std::string> r;
  // Voices are told apart by the path of their source, so sounds played by other objects are left
  // out.
  for (const RecordingAudioBackend::Voice& v : audio->voices())
    if (v.sourcePath.starts_with("(Singleton) SoundManager")) r.push_back(v.clip);
  return r;
}

}  // namespace elements_test
