// soak [--seconds S | --frames F] [--seed N] [--data-dir DIR] [--content DIR] [--trace 1]: plays
// the whole game headless for S seconds of wall time (default 3600), or for F frames, with random
// input (keys, taps, clicks, drags, tilts) from seed N, jumping now and then to the menu or to a
// random level that has a file. A quit from the menus starts the game again. Prints what it ran
// and the resident memory, and fails when the memory after the warm-up (the first fifth of the
// run) keeps growing. A crash or an assertion ends it with the signal. --trace 1 prints the
// resident memory every 10 seconds. A run bounded by frames plays the same game on any machine.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>

#include "app/runner.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/platform/device_services.h"
#include "levels/level_run.h"

#if defined(__SANITIZE_ADDRESS__)
#define QT_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QT_SOAK_ASAN 1
#endif
#endif

namespace {

using Clock = std::chrono::steady_clock;

double residentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0.0;
}

// Input as a restless player gives it: keys held for a while, taps and clicks anywhere, drags,
// quarter turns of the device and now and then an odd acceleration.
class RandomInput final : public engine::InputBackend {
public:
  explicit RandomInput(std::mt19937_64& rng) : rng_(rng) {}

  void fill(engine::InputFrame& f) override {
    using engine::Key;
    static constexpr Key kKeys[] = {Key::Left, Key::Right, Key::Up, Key::Down, Key::Space, Key::Return,
                                    Key::Escape, Key::Q, Key::E, Key::A, Key::D, Key::W, Key::Tab};
    for (Key k : kKeys) {
      const size_t i = static_cast<size_t>(k);
      const bool escape = k == Key::Escape;
      if (f.keys.test(i)) {
        if (chance(escape ? 2 : 12)) f.keys.reset(i);
      } else if (chance(escape ? 900 : 90)) {
        f.keys.set(i);
      }
    }
    if (fingerFrames_ > 0 && --fingerFrames_ == 0) f.fingers.clear();
    if (!f.fingers.empty() && dragging_) f.fingers.front().position += engine::Vec2(uniform(-20, 20), uniform(-20, 20));
    if (f.fingers.empty() && chance(45)) {
      f.fingers.push_back({0, randomPoint(f)});
      fingerFrames_ = 1 + static_cast<int>(rng_() % 20);
      dragging_ = chance(3);
    }
    f.mouseButtons[0] = false;
    if (chance(20)) f.mousePosition = randomPoint(f);
    if (chance(60)) f.mouseButtons[0] = true;
    if (chance(150)) {
      turns_ = (turns_ + (chance(2) ? 1 : 3)) % 4;
      static constexpr engine::Vec3 kUpright[] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
      f.acceleration = kUpright[turns_];
    } else if (chance(400)) {
      f.acceleration = engine::Vec3(uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f), uniform(-1, 1));
    }
    if (chance(200)) f.axes[static_cast<size_t>(engine::InputAxis::Remote)] = uniform(-1, 1);
  }

private:
  bool chance(unsigned oneIn) { return rng_() % oneIn == 0; }
  float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
  engine::Vec2 randomPoint(const engine::InputFrame& f) {
    return {uniform(0, static_cast<float>(f.screenWidth)), uniform(0, static_cast<float>(f.screenHeight))};
  }

  std::mt19937_64& rng_;
  int fingerFrames_ = 0;
  bool dragging_ = false;
  int turns_ = 0;
};

struct Args {
  double seconds = 3600;
  long long frames = 0;  // when above 0, the run's length in frames instead of seconds
  uint64_t seed = 1;
  std::string dataDir;
  std::string content;
  bool trace = false;
};

bool parseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--seconds") a.seconds = std::strtod(value.c_str(), nullptr);
    else if (name == "--frames") a.frames = std::strtoll(value.c_str(), nullptr, 10);
    else if (name == "--seed") a.seed = std::strtoull(value.c_str(), nullptr, 10);
    else if (name == "--data-dir") a.dataDir = value;
    else if (name == "--content") a.content = value;
    else if (name == "--trace") a.trace = value == "1";
    else return false;
  }
  return argc % 2 == 1 && a.seconds > 0 && a.frames >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!parseArgs(argc, argv, args)) {
    std::cerr << "usage: soak [--seconds S | --frames F] [--seed N] [--data-dir DIR] [--content DIR] [--trace 1]\n";
    return 2;
  }
  std::mt19937_64 rng(args.seed);
  app::RunOptions options;
  options.headless = true;
  options.dataDir = args.dataDir;
  options.content = args.content;
  options.seed = args.seed;

  const Clock::time_point begin = Clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - begin).count(); };
  long long frames = 0;
  // How far the run is, from 0 to 1: by frames when it is bounded by frames, else by time.
  const auto progress = [&] { return args.frames > 0 ? double(frames) / double(args.frames) : elapsed() / args.seconds; };
  const double warmUp = 0.2, lastQuarter = 0.75;
  double warmPeak = 0, endPeak = 0, firstMB = 0, nextTrace = 10;
  int sessions = 0, jumps = 0;
  std::vector<int> levels;
  std::set<int> levelsPlayed;

  while (progress() < 1) {
    int exitCode = 0;
    // Each start is as a new program's: no quit asked for, and (Session::start resets it) the
    // game's class-level state fresh.
    engine::DeviceServices::install(nullptr);
    std::unique_ptr<app::Session> session = app::Session::start(options, argv[0], exitCode);
    if (!session) return exitCode == 0 ? 1 : exitCode;
    ++sessions;
    if (levels.empty())
      for (int n = 1; n <= game::layout::kLevelCount; ++n)
        if (game::levelAvailable(n)) levels.push_back(n);
    session->world().system<engine::InputSystem>().install<RandomInput>(rng);
    long long nextJump = 600 + static_cast<long long>(rng() % 3000);
    for (long long f = 0; progress() < 1; ++f) {
      if (!session->step()) break;
      ++frames;
      if (f == nextJump) {
        nextJump += 600 + static_cast<long long>(rng() % 3000);
        // The headless audio backend keeps a record of every voice started, for tests to read:
        // forgotten at each jump, so that what is measured is the game's own memory.
        if (auto* audio = dynamic_cast<engine::RecordingAudioBackend*>(&engine::AudioBackend::current())) audio->clear();
        ++jumps;
        if (levels.empty() || rng() % 3 == 0) {
          session->world().loadScene(1);
        } else {
          const int n = levels[rng() % levels.size()];
          levelsPlayed.insert(n);
          game::requestLevelLoad(game::layout::levelScene(n));
        }
      }
      if (frames % 600 == 0) {
        const double mb = residentMB(), t = elapsed(), done = progress();
        if (firstMB == 0) firstMB = mb;
        if (done < warmUp) warmPeak = std::max(warmPeak, mb);
        else if (done >= lastQuarter) endPeak = std::max(endPeak, mb);
        if (args.trace && t >= nextTrace) {
          nextTrace += 10;
          std::printf("soak: %4.0f s: %.1f MB, %lld frames, %d starts, %d jumps\n", t, mb, frames, sessions, jumps);
          std::fflush(stdout);
        }
      }
    }
    session->finish();
  }

  std::printf("soak: %.0f s, seed %llu: %lld frames (%.0f a second), %d starts, %d jumps, %zu levels of %zu played\n",
              elapsed(), static_cast<unsigned long long>(args.seed), frames, frames / elapsed(), sessions, jumps,
              levelsPlayed.size(), levels.size());
  std::printf("soak: resident memory %.1f MB at the first sample, peak %.1f MB in the warm-up, %.1f MB in the last quarter\n",
              firstMB, warmPeak, endPeak);
#ifdef QT_SOAK_ASAN
  // The address sanitizer holds freed memory in quarantine: the resident size says nothing here.
  std::printf("soak: memory growth not checked under the address sanitizer\n");
  return 0;
#else
  // Growth of the resident memory, from the warm-up's peak to the last quarter's peak, that
  // still counts as not growing: scenes differ in what they hold.
  constexpr double kAllowedGrowthMB = 12.0;
  if (warmPeak > 0 && endPeak > warmPeak + kAllowedGrowthMB) {
    std::printf("soak: FAILED: memory grew by %.1f MB after the warm-up (allowed %.1f MB)\n", endPeak - warmPeak,
                kAllowedGrowthMB);
    return 1;
  }
  return 0;
#endif
}
