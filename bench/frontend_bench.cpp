// The front end: a software-rendered frame of a full level at 1280 x 720 (upright and turned a
// quarter turn, in the dark with fireflies), setting a text, and the program itself under a
// display: time to the first drawn frame, peak memory and idle CPU at a title menu.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/draw_list.h"
#include "app/renderer.h"
#include "app/software_canvas.h"
#include "engine/anim/particle_effect.h"
#include "engine/anim/renderers.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/engine_types.h"
#include "engine/input/input_backend.h"
#include "engine/reflect/json_fields.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "support/file_text.h"

extern char** environ;

namespace {
namespace fs = std::filesystem;
using namespace engine;

const fs::path kFixtures = fs::path(QT_TEST_DATA_DIR) / "frontend";

// A content folder with the fixture pictures and a screen-sized sky.
fs::path benchContent() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("qt-frontend-bench-" + std::to_string(::getpid()));
    fs::create_directories(d / "art");
    for (const auto& e : fs::directory_iterator(kFixtures / "art")) fs::copy_file(e.path(), d / "art" / e.path().filename(), fs::copy_options::overwrite_existing);
    SDL_Surface* sky = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < sky->h; ++y) {
      const SDL_Rect row{0, y, sky->w, 1};
      SDL_FillRect(sky, &row, SDL_MapRGB(sky->format, 40, 60 + y / 8, 120 + y / 8));
    }
    IMG_SavePNG(sky, (d / "art" / "sky.png").c_str());
    SDL_FreeSurface(sky);
    return d;
  }();
  return dir;
}

// A full level: the sky, a 16 x 9 frame of bricks with platforms, the character from its sprite
// sheet, three stars, a dust puff, and the level's UI (pause button, level name, star count).
struct Level {
  World world;
  Object* map = nullptr;

  explicit Level(bool dark) {
    registerEngineTypes();
    Resources::setContentRoot(benchContent());
    world.system<InputSystem>().install<ManualInputBackend>();
    Object& cam = world.createObject("Camera");
    cam.tag = "MainCamera";
    cam.transform.localPosition = Vec3(0, 0, -10);
    cam.addComponent<Camera>()->orthographicSize = 4.5f;
    Object& sky = world.createObject("Sky");
    sky.transform.localPosition = Vec3(0, 0, 5);
    sky.transform.localScale = Vec3(1.25f);
    sky.addComponent<SpriteRenderer>()->sprite = "sky";
    map = &world.createObject("Map");
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 9; ++y) {
        const bool wall = x == 0 || x == 15 || y == 0 || y == 8;
        const bool platform = (y == 3 && x > 2 && x < 9) || (y == 5 && x > 8 && x < 14) || (x == 6 && y > 5);
        if (!wall && !platform) continue;
        Object& b = world.createObject("Brick", map);
        b.transform.localPosition = Vec3(x - 7.5f, y - 4.0f, 0);
        b.addComponent<MeshRenderer>()->material().texture = "brick";
      }
    Object& hero = world.createObject("Hero", map);
    hero.transform.localPosition = Vec3(-3, -2.5f, -0.1f);
    MeshRenderer* sheet = hero.addComponent<MeshRenderer>();
    sheet->material().texture = "sheet";
    sheet->material().mainTextureScale = Vec2(0.25f, 0.5f);
    sheet->material().mainTextureOffset = Vec2(0.25f, 0.5f);
    for (int i = 0; i < 3; ++i) {
      Object& star = world.createObject("Star", map);
      star.transform.localPosition = Vec3(-4.0f + 4.0f * i, 1.5f, -0.1f);
      star.addComponent<SpriteRenderer>()->sprite = "star";
    }
    Object& dust = world.createObject("Dust", map);
    dust.transform.localPosition = Vec3(0, -3, -0.2f);
    ParticleEffect* puff = dust.addComponent<ParticleEffect>();
    puff->count = 20;
    puff->lifetime = 100;  // stays for the whole benchmark
    puff->speed = 0;
    if (dark) {
      Object& player = world.createObject("Light", &hero);
      player.addComponent<Light>()->range = 2;
      for (int i = 0; i < 8; ++i) {
        Object& fly = world.createObject("Firefly", map);
        fly.transform.localPosition = Vec3(-6.0f + 1.6f * i, 2.5f - (i % 3), -0.3f);
        fly.transform.localScale = Vec3(0.3f);
        fly.addComponent<SpriteRenderer>()->sprite = "star";
        fly.addComponent<Light>()->range = 0.8f;
      }
    }
    Object& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>()->referenceResolution = Vec2(1920, 1080);
    auto ui = [&](const char* name, Vec2 anchor, Vec2 pos, Vec2 size) -> Object& {
      Object& o = world.createObject(name, &canvas);
      auto* rt = o.addComponent<RectTransform>();
      rt->anchorMin = rt->anchorMax = anchor;
      rt->anchoredPosition = pos;
      rt->sizeDelta = size;
      return o;
    };
    ui("Pause", Vec2(1, 1), Vec2(-80, -80), Vec2(100, 100)).addComponent<Image>()->sprite = "brick";
    Text* name = ui("LevelName", Vec2(0.5f, 1), Vec2(0, -60), Vec2(800, 80)).addComponent<Text>();
    name->text = "1-07 Zażółć";
    name->fontSize = 48;
    name->alignment = Text::Alignment::MiddleCenter;
    Text* stars = ui("Stars", Vec2(0, 1), Vec2(160, -60), Vec2(240, 80)).addComponent<Text>();
    stars->text = "★ 2 / 3";
    stars->fontSize = 48;
    world.step();
  }
  ~Level() { Resources::setContentRoot(QT_CONTENT_DIR); }
};

void softwareFrame(benchmark::State& state, bool dark) {
  Level level(dark);
  level.map->transform.localRotation = quatFromEuler(Vec3(0, 0, static_cast<float>(state.range(0))));
  app_test::SoftwareCanvas out(1280, 720);
  for (int i = 0; i < 3; ++i) out.draw();  // prepared copies made, texts set
  for (auto _ : state) out.draw();
  const app::Renderer::Stats& s = out.renderer->stats();
  state.counters["copies"] = s.copies;
  state.counters["scaled"] = s.scaled;
  state.counters["triangles"] = s.triangles;
  state.counters["preparedMB"] = s.preparedBytes / 1048576.0;
}

void BM_SoftwareFrameFullLevel(benchmark::State& state) { softwareFrame(state, false); }
// At 45 degrees no quad is an upright rectangle: every one is drawn as triangles.
BENCHMARK(BM_SoftwareFrameFullLevel)->Arg(0)->Arg(90)->Arg(45)->Unit(benchmark::kMillisecond);

void BM_SoftwareFrameDarkLevelWithFireflies(benchmark::State& state) { softwareFrame(state, true); }
BENCHMARK(BM_SoftwareFrameDarkLevelWithFireflies)->Arg(0)->Unit(benchmark::kMillisecond);

// Building the draw list alone (every frame, drawn or not, since it decides whether to draw).
void BM_DrawListFullLevel(benchmark::State& state) {
  Level level(false);
  app_test::SoftwareCanvas out(1280, 720);
  out.draw();
  for (auto _ : state) benchmark::DoNotOptimize(app::buildDrawList(*out.renderer, 1280, 720).hash());
}
BENCHMARK(BM_DrawListFullLevel)->Unit(benchmark::kMicrosecond);

// Setting a new text (a cache miss): a line with Latin, Polish and CJK characters.
void BM_TextSetUncached(benchmark::State& state) {
  app_test::SoftwareCanvas out(1280, 720);
  int n = 0;
  for (auto _ : state) {
    const std::string s = "World " + std::to_string(n++) + ": Zażółć 世界選択";
    benchmark::DoNotOptimize(out.renderer->text().render(s, "", 40, 0, Text::Alignment::MiddleCenter));
    if (n % 64 == 0) out.renderer->text().endFrame();
  }
}
BENCHMARK(BM_TextSetUncached)->Unit(benchmark::kMicrosecond);

// The same clock as the program's "firstFrameMonotonic".
double monotonic() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The program at a title menu in a window (needs $DISPLAY, for example Xvfb): from start to
// the first drawn frame, peak memory, and CPU while it idles for the rest of 3 seconds.
void BM_ProgramTitleMenu(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display ($DISPLAY), for example: xvfb-run -s '-screen 0 1920x1080x24'");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("qt-menu-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string report = (dir / "report.json").string(), data = (dir / "data").string();
  const std::string content = kFixtures.string(), binary = QT_BINARY;
  double first = 0, memory = 0, cpu = 0;
  for (auto _ : state) {
    std::vector<std::string> args = {binary, "--content", content, "--scene", "2", "--frames", "180", "--data-dir", data, "--report", report};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double start = monotonic();
    pid_t pid = 0;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start the program");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    const Json r = Json::parse(qt_test::fileText(report), nullptr, false);
    if (r.is_discarded() || !r.contains("firstFrameMonotonic")) {
      state.SkipWithError("no report");
      return;
    }
    first = r["firstFrameMonotonic"].get<double>() - start;
    memory = r["peakMemoryMB"].get<double>();
    cpu = r.value("cpuAfterFirstFrame", 0.0);
    state.SetIterationTime(first);
  }
  state.counters["firstFrameSeconds"] = first;
  state.counters["peakMemoryMB"] = memory;
  state.counters["idleCpuPercent"] = cpu * 100;
  fs::remove_all(dir);
}
BENCHMARK(BM_ProgramTitleMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
