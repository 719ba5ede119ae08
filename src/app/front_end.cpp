#include "app/front_end.h"

#include <SDL.h>
#include <SDL_image.h>
#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <thread>

#include "app/backends/browser.h"
#include "app/draw_list.h"
#include "app/process_stats.h"
#include "app/renderer.h"
#include "app/backends/sdl.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/device_services.h"
#include "flow/program_state.h"
#include "harness/level_proof.h"
#include "menus/desktop_link.h"
#include "engine/platform/settings.h"

namespace app {

extern const char* const kIconSvg;  // generated from data/icons/quarterturn.svg

namespace {
using Clock = std::chrono::steady_clock;

constexpr const char* kTitle = "Quarterturn";
constexpr const char* kFullscreenKey = game::DesktopLink::kFullscreenKey;  // settings store: the last window mode chosen
// After a stall (a debugger, a busy machine) the simulation catches up at most this many steps
// at once and then goes on from now, rather than racing to make up the lost time.
constexpr int kMaxCatchUpSteps = 4;
// The time a frame gives to a proof that runs between frames: the rest of a 60 Hz frame after
// the game's step and drawing (a run may take longer; it then delays that frame alone).
constexpr double kProofSliceSeconds = 0.006;
constexpr auto kStep = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
// A screen that has not changed for this many steps, with no event meanwhile, is still: the loop
// then wakes once per kStillStepsPerWake steps and runs them together. Every step is still run, in
// order and with the same input, so the game plays the same; what starts moving on its own shows
// at most two steps late, and any event brings the loop back to a wake-up per step.
constexpr int kStillAfterSteps = 30;
constexpr int kStillStepsPerWake = 3;
static_assert(kStillStepsPerWake <= kMaxCatchUpSteps, "a still pass runs all the steps it waited for");

// Sets an environment variable for the time an object lives, then puts the old value back.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

// The environment of SDL's video start-up, without two costs a game does not need. With no
// D-Bus session bus, the D-Bus library would start one through dbus-launch (a fork of this
// process, tens of milliseconds, and a daemon left running). And X's input method would parse
// the locale's compose table, used only to type accented letters into text fields, which the
// game has none of. Both variables go back to what they were when this object goes, so that
// programs the game starts (the browser) are not affected. Make it before other threads start
// and let it go after they end: the environment may not change while another thread reads it.
class VideoStartEnv {
public:
  VideoStartEnv() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !(runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec)))
      noBus_.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/no-session-bus");
    if (!std::getenv("XCOMPOSEFILE")) noCompose_.emplace("XCOMPOSEFILE", "/dev/null");
  }

private:
  std::optional<ScopedEnv> noBus_, noCompose_;
};

// Where the renderer keeps its SVG rasters between runs: the data folder's cache. None in the
// browser, which keeps the data folder in the page's storage and copies it out after each
// change: no place for megabytes of rasters.
std::filesystem::path rasterCacheFolder() {
#ifdef __EMSCRIPTEN__
  return {};
#else
  return engine::DataDir::resolve() / "cache" / "rasters";
#endif
}

// Whether the machine has a graphics device for an accelerated renderer. Without one, SDL's
// OpenGL renderer would run on a software rasteriser that costs far more memory and time than
// SDL's own software renderer.
bool hasGraphicsDevice() {
#ifdef __EMSCRIPTEN__
  return true;  // WebGL: the browser draws with the GPU or its own software rasteriser
#endif
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = e.path().filename().string();
    if ((name.starts_with("renderD") || name.starts_with("card")) && access(e.path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return access("/dev/nvidia0", R_OK | W_OK) == 0;
}

SDL_Renderer* makeRenderer(SDL_Window* window, bool& software) {
  SDL_Renderer* r = nullptr;
  const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (forced && *forced)
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);  // SDL follows $SDL_RENDER_DRIVER
  else if (hasGraphicsDevice())
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) {
    // SDL would put the window's pixels on screen through an OpenGL texture; without a graphics
    // device the X server's shared memory is far cheaper.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  SDL_RendererInfo info{};
  software = !r || SDL_GetRendererInfo(r, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) || std::string_view(info.name) == "software";
  return r;
}

void setIcon(SDL_Window* window) {
  SDL_RWops* rw = SDL_RWFromConstMem(kIconSvg, static_cast<int>(std::strlen(kIconSvg)));
  if (!rw) return;
  if (SDL_Surface* icon = IMG_LoadSizedSVG_RW(rw, 64, 64)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  SDL_RWclose(rw);
}

// The CJK form for Han-only texts: the game's language as stored, else the desktop's.
CjkForm languageForm() {
  const std::string stored = engine::Settings::shared().getString("LanguageID");
  if (!stored.empty()) return cjkFormOfLanguage(stored);
  switch (engine::DeviceServices::current().systemLanguage()) {
    case engine::SystemLanguage::Japanese: return CjkForm::Japanese;
    case engine::SystemLanguage::Korean: return CjkForm::Korean;
    case engine::SystemLanguage::ChineseTraditional: return CjkForm::TraditionalChinese;
    default: return CjkForm::SimplifiedChinese;
  }
}

// Reports what the input frames of a run without devices hold: nothing, on a screen of a size.
class FixedScreenInput final : public engine::InputBackend {
public:
  FixedScreenInput(int w, int h) : w_(w), h_(h) {}
  void fill(engine::InputFrame& f) override {
    f.screenWidth = w_;
    f.screenHeight = h_;
  }

private:
  int w_, h_;
};

class Window {
public:
  Window(const RunOptions& o, Session& session) : options_(o), session_(session) {}
  ~Window();
  bool open();
  void run();
  /// One pass of the frame loop: events, the steps that are due (or exactly `exactSteps` of them,
  /// whatever the clock says, when it is 0 or more), drawing and sound. False once the run ends.
  bool pass(int exactSteps = -1);

private:
  void handle(const SDL_Event& e);
  void toggleFullscreen();
  void refreshSize();
  /// Draws the frame unless it shows what is on screen already; true when it drew.
  bool drawIfChanged(bool force);
  /// When the loop should wake for the next pass: the next step, or later for a still screen.
  Clock::time_point nextWake() const;
  /// Puts the drawn frame on screen: the whole window, or only the parts the renderer drew.
  void present();
  void afterFirstFrame();
  engine::Json frameTimes() const;

  const RunOptions& options_;
  Session& session_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdlRenderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  SdlInputBackend* input_ = nullptr;
  SdlAudioBackend* audio_ = nullptr;
  bool software_ = true;
  bool vsync_ = false;
  bool fullscreen_ = false;
  bool minimised_ = false;
  bool exposed_ = true;
  int pixelW_ = 0, pixelH_ = 0;
  uint64_t lastHash_ = 0;
  int64_t framesDrawn_ = 0;
  double firstFrameSeconds_ = -1, firstFrameMonotonic_ = 0, cpuAtFirstFrame_ = 0;
  Clock::time_point firstFrameAt_;
  // What a player feels: the draw-and-present time of every drawn frame, and the steps whose
  // frame reached the screen more than a 60 Hz frame after the step was due.
  std::vector<float> drawMs_;
  int64_t stepsMissed_ = 0;
  Clock::time_point next_ = Clock::now();
  int passes_ = 0;
  int stillSteps_ = 0;  // steps since the screen last changed or an event came
};

bool Window::open() {
  const bool saved = engine::Settings::shared().getInt(kFullscreenKey, 0) != 0;
  fullscreen_ = options_.fullscreen.value_or(saved);
  int w = options_.width > 0 ? options_.width : kDefaultWidth, h = options_.height > 0 ? options_.height : kDefaultHeight;
  SDL_Rect usable{};
  if (options_.width <= 0 && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 && (w > usable.w || h > usable.h)) {
    // A small screen gets a window that fits it, in the same proportions.
    const double f = std::min(static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h) * 0.95;
    w = static_cast<int>(w * f);
    h = static_cast<int>(h * f);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    std::cerr << "quarterturn: cannot open a window: " << SDL_GetError() << "\n";
    return false;
  }
  sdlRenderer_ = makeRenderer(window_, software_);
  if (!sdlRenderer_) {
    std::cerr << "quarterturn: cannot draw in the window: " << SDL_GetError() << "\n";
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdlRenderer_, &info);
  vsync_ = !software_ && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  // The software renderer draws into the window's own pixels (the surface it was made on): on
  // an X server of depth 24 they have no alpha, and a picture with alpha is copied into them a
  // pixel at a time.
  const SDL_Surface* pixels = software_ ? SDL_GetWindowSurface(window_) : nullptr;
  const bool noAlpha = pixels && pixels->format->format == SDL_PIXELFORMAT_RGB888;
  renderer_ = std::make_unique<Renderer>(sdlRenderer_, software_, noAlpha ? static_cast<uint32_t>(SDL_PIXELFORMAT_RGB888) : Renderer::kDefaultScreenFormat);
  renderer_->setRasterCache(rasterCacheFolder());
  if (software_) renderer_->setScreenPixels([window = window_] { return SDL_GetWindowSurface(window); });
  session_.reportExtras()["renderer"] = info.name ? info.name : "";

#ifdef __EMSCRIPTEN__
  engine::DeviceServices::install(makeBrowserServices());
#else
  engine::DeviceServices::install(std::make_unique<SdlDesktopServices>());
#endif
  if (!session_.script()) input_ = &session_.world().system<engine::InputSystem>().install<SdlInputBackend>();
  refreshSize();

  std::string why;
  if (auto audio = SdlAudioBackend::open(why)) {
    audio_ = audio.get();
    engine::AudioBackend::install(std::move(audio));
    session_.reportExtras()["audio"] = "SDL_mixer";
  } else {
    engine::Log::once(engine::Log::Level::Warning, "audio: no audio device (" + why + "); the game runs silent");
    session_.reportExtras()["audio"] = "none";
  }
  return true;
}

// What the first frame need not wait for: the window's icon (an SVG to rasterise) and the game
// controllers (SDL's start-up of them scans the input devices).
void Window::afterFirstFrame() {
  setIcon(window_);
  if (input_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    input_->openControllers(engine::DataDir::resolve() / "gamecontrollerdb.txt");
}

Window::~Window() {
  // The backends hold SDL objects: let them go before SDL does.
  engine::AudioBackend::install(nullptr);
  if (input_) session_.world().system<engine::InputSystem>().setBackend(nullptr);
  renderer_.reset();
  if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
  if (window_) SDL_DestroyWindow(window_);
}

void Window::refreshSize() {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(sdlRenderer_, &pixelW_, &pixelH_);
  if (input_) input_->setScreen(pixelW_, pixelH_, ww, wh);
  session_.setScreenSize(pixelW_, pixelH_);
}

void Window::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  engine::Settings::shared().setInt(kFullscreenKey, fullscreen_ ? 1 : 0);
}

void Window::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      session_.stop("window closed");
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          refreshSize();
          exposed_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          exposed_ = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimised_ = false;
          exposed_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          if (input_) input_->releaseAll();
          // During a level the pause menu opens, so the game does not run on unattended.
          game::DesktopLink::windowFocusLost();
          break;
        default:
          break;
      }
      return;
    case SDL_KEYDOWN:
      // The window's own keys: F11 and Alt+Enter switch to and from the full screen.
      if (e.key.keysym.sym == SDLK_F11 || ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
        if (!e.key.repeat) toggleFullscreen();
        return;
      }
      break;
    default:
      break;
  }
  if (input_) input_->handle(e);
}

bool Window::drawIfChanged(bool force) {
  renderer_->text().setLanguageForm(languageForm());
  const DrawList list = buildDrawList(*renderer_, pixelW_, pixelH_);
  const uint64_t hash = list.hash();
  if (!force && framesDrawn_ > 0 && hash == lastHash_) return false;
  lastHash_ = hash;
  const Clock::time_point drawStart = Clock::now();
  if (force) renderer_->redrawAll();
  renderer_->draw(list);
  present();
  drawMs_.push_back(std::chrono::duration<float, std::milli>(Clock::now() - drawStart).count());
  if (++framesDrawn_ == 1) {
    firstFrameSeconds_ = ProcessStats::secondsSinceProcessStart();
    firstFrameMonotonic_ = ProcessStats::monotonicSeconds();
    cpuAtFirstFrame_ = ProcessStats::cpuSeconds();
    firstFrameAt_ = Clock::now();
  }
  return true;
}

Clock::time_point Window::nextWake() const {
  // With a joystick open SDL cannot wake the loop for an event (see waitUntil): no late wake-ups.
  if (stillSteps_ < kStillAfterSteps || SDL_NumJoysticks() > 0) return next_;
  return next_ + kStep * (kStillStepsPerWake - 1);
}

void Window::present() {
  if (!software_ || !renderer_->drewParts()) {
    SDL_RenderPresent(sdlRenderer_);
    return;
  }
  // The software renderer drew parts of the window's pixels: only those go to the screen.
  const std::vector<PixelRect>& parts = renderer_->changed();
  if (parts.empty()) return;
  SDL_RenderFlush(sdlRenderer_);
  std::vector<SDL_Rect> rects;
  rects.reserve(parts.size());
  for (const PixelRect& r : parts) rects.push_back({r.x, r.y, r.w, r.h});
  if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0) SDL_RenderPresent(sdlRenderer_);
}

engine::Json Window::frameTimes() const {
  std::vector<float> ms = drawMs_;
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return static_cast<double>(nearestRank(ms, q)); };
  // With nothing drawn (a run that stayed minimised) there is nothing measured: null, not 0.
  if (ms.empty()) return {{"stepsMissed60Hz", nullptr}, {"drawPresentMs", nullptr}};
  return {{"stepsMissed60Hz", stepsMissed_},
          {"drawPresentMs", {{"median", at(0.5)}, {"p99", at(0.99)}, {"max", static_cast<double>(ms.back())}}}};
}

// Sleeps until `due` (the next step), or less when an event comes first: it is handled at once
// and the game sees it in that step. With a joystick open SDL waits by polling every
// millisecond, so the loop sleeps plainly instead.
void waitUntil(Clock::time_point due) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
  if (left >= 2 && SDL_NumJoysticks() <= 0 && SDL_WaitEventTimeout(nullptr, static_cast<int>(left) - 1) == 1) return;
  std::this_thread::sleep_until(due);
}

bool Window::pass(int exactSteps) {
  if (passes_++ == 1) afterFirstFrame();
  SDL_Event e;
  bool events = false;
  while (SDL_PollEvent(&e)) {
    handle(e);
    events = true;
  }
  if (session_.stopped()) return false;
  // The options panel's window-mode choice.
  if (const std::optional<bool> want = game::DesktopLink::takeFullscreenRequest(); want && *want != fullscreen_)
    toggleFullscreen();
  if (minimised_) {
    // Nothing to show: the game and its sound wait, and so does the loop, for an event.
    if (audio_) audio_->pauseAll(true);
#ifndef __EMSCRIPTEN__
    SDL_WaitEventTimeout(nullptr, 250);
#endif
    next_ = Clock::now();
    return true;
  }
  if (audio_) audio_->pauseAll(false);
#ifdef __EMSCRIPTEN__
  browserBeforeSteps(input_);
#endif
  const Clock::time_point now = Clock::now();
  int steps = 0;
  bool running = true;
  const Clock::time_point firstDue = next_;
  const bool exact = exactSteps >= 0;
  while (running && (exact ? steps < exactSteps : now >= next_ && steps < kMaxCatchUpSteps)) {
    const int64_t before = session_.frames();
    running = session_.step();
    if (session_.frames() > before) {
      next_ += kStep;
      ++steps;
    }
  }
  if (exact || now - next_ > kStep * kMaxCatchUpSteps) next_ = now + kStep;
  bool drew = false;
  if (steps > 0 || exposed_) {
    drew = drawIfChanged(exposed_);
    exposed_ = false;
  }
  if (drew || events) stillSteps_ = 0;
  else stillSteps_ = std::min(stillSteps_ + steps, kStillAfterSteps);
  // A step whose frame is the picture already on screen is shown in time, however late it ran.
  if (drew && steps > 0 && passes_ > 1 && !exact) {
    // Step k of this pass was due at firstDue + k steps; its frame is on screen now.
    const Clock::time_point shown = Clock::now();
    for (int k = 0; k < steps; ++k)
      if (shown - (firstDue + kStep * k) > kStep) ++stepsMissed_;
  }
  // A proof that runs between frames (the browser has no threads for it) gets a slice of each.
  if (steps > 0) game::LevelProver::advanceAll(kProofSliceSeconds);
  if (audio_) audio_->update();
#ifdef __EMSCRIPTEN__
  browserAfterFrame(session_, framesDrawn_);
#endif
  return running;
}

void Window::run() {
  next_ = Clock::now();
  while (pass()) waitUntil(nextWake());
  engine::Json fe = {{"software", software_},
                     {"vsync", vsync_},
                     {"width", pixelW_},
                     {"height", pixelH_},
                     {"framesDrawn", framesDrawn_},
                     {"peakMemoryMB", ProcessStats::peakMemoryMB()}};
  fe.update(frameTimes());
  if (framesDrawn_ > 0) {
    const double wall = std::chrono::duration<double>(Clock::now() - firstFrameAt_).count();
    fe["firstFrameSeconds"] = firstFrameSeconds_;
    fe["firstFrameMonotonic"] = firstFrameMonotonic_;
    if (wall > 0) fe["cpuAfterFirstFrame"] = (ProcessStats::cpuSeconds() - cpuAtFirstFrame_) / wall;
  }
  for (auto it = fe.begin(); it != fe.end(); ++it) session_.reportExtras()[it.key()] = it.value();
}

}  // namespace

float nearestRank(const std::vector<float>& sorted, double q) {
  const double rank = std::ceil(q * static_cast<double>(sorted.size()));
  const size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
  return sorted[std::min(index, sorted.size() - 1)];
}

bool parseSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  int w = 0, h = 0;
  const auto a = std::from_chars(text.data(), text.data() + x, w);
  const auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
  if (a.ec != std::errc() || a.ptr != text.data() + x || b.ec != std::errc() || b.ptr != text.data() + text.size()) return false;
  if (w < 64 || h < 64 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

int runWindowed(const RunOptions& options, const char* argv0) {
  if (!options.screenshot.empty()) return runScreenshot(options, argv0);
  // The game sets the screen saver itself (it keeps the screen awake while it is played).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, kTitle);
  // SDL falls back to a driver that draws nowhere when there is no display; a window nobody
  // sees is an error here, unless that driver was asked for by name.
#ifdef __EMSCRIPTEN__
  const bool chosen = false, display = true;  // the page's canvas
#else
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool chosen = driver && *driver;
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
#endif
  const char* problem = nullptr;
  int exitCode = 0;
  std::unique_ptr<Session> session;
  {
    std::optional<VideoStartEnv> env;
    if (chosen || display) env.emplace();
    // Font lookups read fontconfig's configuration, and the run's start reads the build list, the
    // save file and the settings: both go on beside the video start-up, which mostly waits for
    // the display server. The run's start touches no SDL state.
#ifdef __EMSCRIPTEN__
    // No threads in the browser: the run starts before the video does.
    session = Session::start(options, argv0, exitCode);
#else
    std::thread fonts([] { FcInit(); });
    std::thread start;
    // The game's class-level fields are one set per thread: the session's go with it to this one.
    game::ProgramStateCopy started;
    if (chosen || display)
      start = std::thread([&] {
        session = Session::start(options, argv0, exitCode);
        started = game::ProgramStateCopy::take();
      });
#endif
    if (!chosen && !display) {
      problem = "neither $DISPLAY nor $WAYLAND_DISPLAY is set";
    } else if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      problem = SDL_GetError();
    } else if (const char* got = SDL_GetCurrentVideoDriver(); !chosen && got && (std::string_view(got) == "offscreen" || std::string_view(got) == "dummy")) {
      problem = "SDL found no display to draw on";
      SDL_Quit();
    }
#ifndef __EMSCRIPTEN__
    fonts.join();
    if (start.joinable()) {
      start.join();
      started.restore();
    }
#endif
  }
  if (problem) {
    session.reset();
    std::cerr << "quarterturn: no display to open a window on (" << problem
              << "). Run it on a desktop, or use --headless, or --screenshot FILE to draw a frame without a display.\n";
    return 1;
  }
  {
#ifdef __EMSCRIPTEN__
    // The browser calls the frame loop from its animation frame; the run and its window live
    // on after main returns.
    if (session) {
      static RunOptions kept;
      kept = options;
      static std::unique_ptr<Session> running;
      running = std::move(session);
      static auto window = std::make_unique<Window>(kept, *running);
      if (!window->open()) return 1;
      runInBrowser([](int exactSteps) { window->pass(exactSteps); });
      return 0;
    }
#endif
    if (session) {
      Window window(options, *session);
      if (window.open()) {
        window.run();
        exitCode = session->finish();
      } else {
        exitCode = 1;
      }
    }
    engine::DeviceServices::install(nullptr);
    session.reset();
  }
  SDL_Quit();
  return exitCode;
}

namespace {
// The surface as PNG bytes in memory, so the file is written whole or not at all.
std::optional<std::string> encodePng(SDL_Surface* surface) {
  std::string bytes;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return std::nullopt;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &bytes;
  rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
  rw->seek = [](SDL_RWops* ops, Sint64, int whence) -> Sint64 {
    // Only "where am I" is asked while a PNG is written.
    return whence == RW_SEEK_CUR ? static_cast<Sint64>(static_cast<std::string*>(ops->hidden.unknown.data1)->size()) : -1;
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* ops, const void* data, size_t size, size_t n) -> size_t {
    static_cast<std::string*>(ops->hidden.unknown.data1)->append(static_cast<const char*>(data), size * n);
    return n;
  };
  rw->close = [](SDL_RWops* ops) -> int {
    SDL_FreeRW(ops);
    return 0;
  };
  const bool ok = IMG_SavePNG_RW(surface, rw, 1) == 0;
  return ok ? std::optional<std::string>(std::move(bytes)) : std::nullopt;
}
}  // namespace

int runScreenshot(const RunOptions& options, const char* argv0) {
  RunOptions o = options;
  if (o.frames < 0) o.frames = 1;
  const int w = o.width > 0 ? o.width : kDefaultWidth, h = o.height > 0 ? o.height : kDefaultHeight;
  int exitCode = 0;
  std::unique_ptr<Session> session = Session::start(o, argv0, exitCode);
  if (!session) return exitCode;
  if (session->script())
    session->setScreenSize(w, h);
  else
    session->world().system<engine::InputSystem>().install<FixedScreenInput>(w, h);
  while (session->step()) {
  }
  // The software renderer draws into a picture in memory: no display, no window.
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* sdl = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
  bool written = false;
  if (sdl) {
    {
      Renderer renderer(sdl, true);
      renderer.setScreenPixels([frame] { return frame; });
      renderer.setRasterCache(rasterCacheFolder());
      renderer.text().setLanguageForm(languageForm());
      renderer.draw(buildDrawList(renderer, w, h));
      SDL_RenderPresent(sdl);
    }
    const std::optional<std::string> png = encodePng(frame);
    if (!png) engine::Log::error("--screenshot " + o.screenshot + ": cannot encode the picture: " + IMG_GetError());
    written = png && writeOutput(o.screenshot, *png, "screenshot");
    SDL_DestroyRenderer(sdl);
  } else {
    engine::Log::error(std::string("--screenshot: cannot draw offscreen: ") + SDL_GetError());
  }
  SDL_FreeSurface(frame);
  session->reportExtras()["screenshot"] = {{"file", o.screenshot}, {"width", w}, {"height", h}};
  const int code = session->finish();
  return written ? code : 1;
}

}  // namespace app
