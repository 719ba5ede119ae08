#include "app/backends/browser.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/backends/sdl.h"
#include "app/runner.h"
#include "engine/core/notices.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "editor/level_editor.h"
#include "editor/level_store.h"
#include "flow/editor_play.h"
#include "flow/ui_manager.h"
#include "engine/platform/files.h"
#include "flow/save_data.h"
#include "levels/scene_layout.h"
#include "menus/desktop_link.h"
#include "menus/menu_focus.h"
#include "menus/ui_menu.h"
#include "player/gravity_ctrl.h"
#include "player/virtual_tilt.h"

namespace app {
namespace {

// The page (web/pre.js) keeps the state that outlives a frame: the last device motion, the
// screen's angle, and the copy of the data folder to IndexedDB.
EM_JS(int, pageScreenAngle, (), {
  // The angle the view is turned by against the device: the screen's orientation, less the
  // page's own counter-rotation where the browser cannot lock it.
  var a = (screen.orientation && typeof screen.orientation.angle === "number") ? screen.orientation.angle
          : (typeof window.orientation === "number" ? window.orientation : 0);
  return ((a - (Module.qtCounterRotation || 0)) % 360 + 360) % 360;
});
// +1, or -1 where the browser reports the device's acceleration with the opposite sign to the
// others (web/page.js decides, from the platform).
EM_JS(int, pageMotionSign, (), { return Module.qtMotionSign === -1 ? -1 : 1; });
EM_JS(void, pagePersist, (), { if (Module.qtPersist) Module.qtPersist(); });
EM_JS(char*, pageLanguage, (), {
  var l = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  return stringToNewUTF8(l.replace("-", "_"));
});
EM_JS(void, pageOpen, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
// The editor's sharing through the page (web/pre.js): a download of a file, and the page's file
// picker, whose file comes back through qt_import_file.
EM_JS(void, pageDownload, (const char* name, const char* bytes, int size), {
  if (Module.qtDownload) Module.qtDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
});
// The page's turn buttons stand beside a level in play only; on the menus they would do nothing.
EM_JS(void, pageShowTurnButtons, (int inLevel), {
  var t = document.getElementById("turns");
  if (t) t.classList.toggle("away", !inLevel);
});
EM_JS(int, pagePickLevelFile, (), {
  if (!Module.qtPickLevelFile) return 0;
  Module.qtPickLevelFile();
  return 1;
});

std::optional<engine::Vec3> motion;  // m/s², the device's own axes
double motionAt = 0;                 // when it came (ms since the page loaded)
Session* session = nullptr;
long long drawn = 0;
int turnButtonsShown = -1;  // what the page was last told: 1 in a level, 0 elsewhere
std::string answer;

// Below this (m/s²) a reading is no reading: a device with no sensor sends its events with null
// values, which reach us as zeros, and a real one always measures gravity (9.81 at rest).
constexpr float kNoReading = 1.0f;

EM_BOOL onMotion(int, const EmscriptenDeviceMotionEvent* e, void*) {
  // emscripten's `supportedFields` cannot tell a missing reading: its event filler never sets it,
  // and a missing value arrives as NaN or (null) as 0.
  const engine::Vec3 a(static_cast<float>(e->accelerationIncludingGravityX), static_cast<float>(e->accelerationIncludingGravityY),
                       static_cast<float>(e->accelerationIncludingGravityZ));
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || glm::length(a) < kNoReading) return EM_FALSE;
  motion = a;
  motionAt = emscripten_get_now();
  return EM_FALSE;
}

// The page was hidden (another tab, another app on a phone) since the last pass: SDL stops the
// game and its sound while it is, and when it shows again the keys held then are let go (their
// release went elsewhere) and a level waits in its pause menu, as after a window's loss of focus.
bool hiddenSinceLastPass = false;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (e->hidden) hiddenSinceLastPass = true;
  return EM_FALSE;
}

class BrowserServices final : public engine::DeviceServices {
public:
  engine::SystemLanguage systemLanguage() const override {
    char* l = pageLanguage();
    const engine::SystemLanguage lang = engine::languageFromLocale(l ? l : "");
    free(l);
    return lang;
  }

  bool offerFile(std::string_view name, std::string_view bytes) override {
    const std::string n(name);
    pageDownload(n.c_str(), bytes.data(), static_cast<int>(bytes.size()));
    return true;
  }
  bool pickLevelFile() override { return pagePickLevelFile() != 0; }

protected:
  std::string_view opener() const override { return "window.open"; }
  bool launch(const std::vector<std::string>& argv, std::string& error) override {
    if (argv.size() != 2) {
      error = "the page opens web addresses only";
      return false;
    }
    pageOpen(argv[1].c_str());
    return true;
  }
};

}  // namespace

// A key pressed and let go: the input sees it pressed for one frame.
void pressKey(SDL_Keycode key, SDL_Scancode code) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = code;
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
}

std::unique_ptr<engine::DeviceServices> makeBrowserServices() {
  emscripten_set_devicemotion_callback(nullptr, EM_FALSE, onMotion);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
  // Each save and settings change is copied to IndexedDB; the page says when that fails.
  engine::Files::setChangeHook([](const std::filesystem::path&) { pagePersist(); });
  return std::make_unique<BrowserServices>();
}

namespace {
void (*framePass)(int exactSteps) = nullptr;
// Steps by the page's call only (qt_step), not by the clock: a test then presses its keys
// between two known frames, as the desktop's solution player does, however slow the machine.
bool steppedByPage = false;
// Milliseconds each pass took (the game's own work in an animation frame), the last ones kept.
std::vector<double> passTimes;
constexpr size_t kKeptPassTimes = 1200;

void timedPass() {
  const double start = emscripten_get_now();
  framePass(steppedByPage ? 0 : -1);
  if (passTimes.size() >= kKeptPassTimes) passTimes.erase(passTimes.begin(), passTimes.begin() + kKeptPassTimes / 2);
  passTimes.push_back(emscripten_get_now() - start);
}
}  // namespace

void runInBrowser(void (*pass)(int exactSteps)) {
  framePass = pass;
  emscripten_set_main_loop(timedPass, 0, 0);
}

void browserBeforeSteps(SdlInputBackend* input) {
  if (!input) return;
  if (hiddenSinceLastPass) {
    hiddenSinceLastPass = false;
    input->releaseAll();
    game::DesktopLink::windowFocusLost();
  }
  // A sensor that has said nothing for a second is gone (or the page lost it).
  if (!motion || emscripten_get_now() - motionAt > 1000.0) {
    input->setDeviceReading(std::nullopt);
    return;
  }
  // From the device's axes to those of the screen as it is turned.
  const engine::Vec3 d = *motion * static_cast<float>(pageMotionSign());
  engine::Vec3 s = d;
  switch (pageScreenAngle()) {
    case 90: s = {-d.y, d.x, d.z}; break;
    case 180: s = {-d.x, -d.y, d.z}; break;
    case 270: s = {d.y, -d.x, d.z}; break;
    default: break;
  }
  input->setDeviceReading(s);
}

void browserAfterFrame(Session& s, long long framesDrawn) {
  session = &s;
  // The page's time of its first drawn frame (milliseconds since the page began to load).
  if (drawn == 0 && framesDrawn > 0) EM_ASM({ Module.qtFirstFrameMs = performance.now(); });
  drawn = framesDrawn;
  if (engine::World::exists()) {
    const int scene = s.world().activeSceneBuildIndex();
    const int inLevel = scene >= game::layout::kFirstLevelScene && scene <= game::layout::kLastLevelScene ? 1 : 0;
    if (inLevel != turnButtonsShown) pageShowTurnButtons(turnButtonsShown = inLevel);
  }
}

}  // namespace app

extern "C" {

// The page's query: the run's state as JSON (the active scene, the frames, the level's gravity
// direction, the first level's record), for the page and its tests.
EMSCRIPTEN_KEEPALIVE const char* qt_query() {
  engine::Json q = engine::Json::object();
  q["framesDrawn"] = app::drawn;
  if (app::session && engine::World::exists()) {
    q["frames"] = app::session->frames();
    q["activeScene"] = app::session->world().activeSceneBuildIndex();
    q["gravityDirection"] = game::GravityCtrl::gravityDirection;
    q["isRotating"] = game::GravityCtrl::isRotating;
    // The device's acceleration as the game reads it (in g, screen axes): where the tilt sensor's
    // readings arrive.
    const engine::Vec3 a = engine::Input::acceleration();
    q["acceleration"] = {a.x, a.y, a.z};
    // The fingers on the screen as the game sees them (pixels, origin bottom left).
    engine::Json touches = engine::Json::array();
    for (const engine::Touch& t : engine::Input::touches()) touches.push_back({t.position.x, t.position.y});
    q["touches"] = touches;
    // The character's place as the level's solutions measure it: x from the root of the map
    // section in view.
    if (const engine::Object* p = engine::world().findWithTag("Player")) {
      const engine::Object* section = game::GravityCtrl::currentMap.get();
      q["playerX"] = p->transform.position().x - (section ? section->transform.position().x : 0.0f);
      q["playerY"] = p->transform.position().y;
    }
    // The menu panel that takes the keys now (its object's name), if any.
    if (const game::MenuFocus* focus = engine::world().findSystem<game::MenuFocus>())
      if (const game::FocusPanel* panel = focus->panelOnScreen()) q["panel"] = panel->object().name;
    if (const game::VirtualTilt* tilt = engine::world().findSystem<game::VirtualTilt>())
      q["tiltDone"] = tilt->angle() == tilt->targetAngle();
    engine::Json records = engine::Json::array();
    if (const game::SaveData* data = engine::world().findObjectOfType<game::SaveData>())
      for (const game::Level& l : data->levels) records.push_back({{"star", l.star}, {"death", l.death}});
    q["records"] = records;
    // The screen as the game lays it out (pixels), and the player's own levels in the data folder.
    q["screen"] = {engine::Screen::width(), engine::Screen::height()};
    q["levels"] = game::LevelStore::inDataFolder().names();
    // The level editor: its proof, verdict and status line, and a Watch playback under way.
    if (const game::LevelEditor* editor = engine::world().findObjectOfType<game::LevelEditor>())
      q["editor"] = {{"editing", editor->editing()}, {"proving", editor->proving()}, {"verdict", editor->verdict()},
                     {"proven", editor->proven()}, {"status", editor->status()}};
    if (const game::EditorPlay* play = game::EditorPlay::active()) q["watching"] = play->watching();
    q["menuShown"] = game::UIManager::UIShown;
  }
  app::answer = q.dump();
  return app::answer.c_str();
}

// The page's stepping: with `frames` 0 or more, the game stops following the clock and runs
// exactly that many steps now (the events that came before them first), then draws; with -1 it
// follows the clock again. Answers the query after the steps.
EMSCRIPTEN_KEEPALIVE const char* qt_step(int frames) {
  app::steppedByPage = frames >= 0;
  if (frames >= 0 && app::framePass) app::framePass(frames);
  return qt_query();
}

// The times of the passes since the last call, in milliseconds, as a JSON array (for the
// benchmark); the heap's size comes with them.
EMSCRIPTEN_KEEPALIVE const char* qt_frame_times() {
  engine::Json q = {{"passMs", app::passTimes}, {"heapBytes", static_cast<double>(EM_ASM_DOUBLE({ return HEAP8.length; }))}};
  app::passTimes.clear();
  app::answer = q.dump();
  return app::answer.c_str();
}

// The browser's Back: Escape, as the desktop's key does (a level's pause menu opens and closes,
// a menu panel goes back to the one before). Returns 0 where Back leaves the page: the main menu,
// and the agreement that stands in for it on a first start (a panel with no way back).
EMSCRIPTEN_KEEPALIVE int qt_back() {
  if (!app::session || !engine::World::exists()) return 0;
  if (app::session->world().activeSceneBuildIndex() == 1)
    if (const game::MenuFocus* focus = engine::world().findSystem<game::MenuFocus>())
      if (const game::FocusPanel* panel = focus->panelOnScreen(); panel && (!panel->back || panel->getComponent<game::UIMenu>()))
        return 0;
  app::pressKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  return 1;
}

// The player's levels through the editor's store, for the page's tests of the browser storage:
// writes (or with null text removes) the level `name`; 1 when done.
EMSCRIPTEN_KEEPALIVE int qt_level_store(const char* name, const char* text) {
  game::LevelStore store = game::LevelStore::inDataFolder();
  return text ? store.write(name, text) : store.remove(name);
}

// A level file the player picked in the page's file picker (put in the memory file system by the
// page): the editor imports it as any other, checked, and says on its list what became of it.
// 1 when the editor took it.
EMSCRIPTEN_KEEPALIVE int qt_import_file(const char* path) {
  if (!path || !engine::World::exists()) return 0;
  game::LevelEditor* editor = engine::world().findObjectOfType<game::LevelEditor>();
  if (!editor) return 0;
  editor->importFile(path);
  return 1;
}

// The page's turn buttons, for a device without a tilt sensor: the desktop's turn keys (Q to the
// left, E to the right).
EMSCRIPTEN_KEEPALIVE void qt_turn(int direction) {
  if (direction < 0)
    app::pressKey(SDLK_q, SDL_SCANCODE_Q);
  else
    app::pressKey(SDLK_e, SDL_SCANCODE_E);
}

// The page's copy of the data folder to IndexedDB has ended: a failure is told on screen as a
// save that could not be written, and the next copy that succeeds says so.
EMSCRIPTEN_KEEPALIVE void qt_persisted(int ok) {
  static bool failing = false;
  if (!ok && !failing) engine::Notices::post({"save-write", "UI_NOTICE_SAVE_NOT_WRITTEN", {"IndexedDB"}});
  if (ok && failing) engine::Notices::post({"save-write", "UI_NOTICE_SAVE_WRITTEN_AGAIN", {}});
  failing = !ok;
}

}  // extern "C"
