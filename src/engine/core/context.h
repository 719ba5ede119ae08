#pragma once
// The engine's process-wide state in one object: the clock, the random source, the log's
// "once" set, the player's notices, the layer table, the data folder, the settings store, the
// content root, the scene, clip and animator caches, and the current world. Each module keeps its part as a
// struct private to its .cpp and reaches it through `Context::current().part<T>()`.
//
// A session starts with `Context::startFresh()`, which replaces the whole context, so that
// nothing a previous session or test left behind (a time scale, a cached scene, a layer added
// by a level, a message already logged once) reaches the next one. What is not state stays
// outside: the type registry and the layer names the game defines (set once at registration),
// the installed platform backends (audio, device services), the data folder's lock (held by
// the process) and the log's sink.
//
// The session's context is shared by every thread (the session may be started on a helper
// thread and run on the main one). A `ScopedContext` is the calling thread's alone: a proof runs
// the engine on a thread of its own, in a context of its own, beside the running game.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class World;

class Context {
public:
  Context();
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  /// The calling thread's scoped context if it holds one, else the session's (made on first use).
  static Context& current() { return scoped_ ? *scoped_ : shared_ ? *shared_ : makeFirst(); }
  /// Replaces the current context with a new one, as a new program has it. Pending settings
  /// are written by the old store as it goes. A world that exists stays the current world
  /// (it belongs to whoever made it); start fresh before making the session's world.
  static void startFresh();

  /// The part of type T of this context, value-initialised on first use.
  template <class T>
  T& part() {
    const size_t id = partId<T>();
    if (id >= parts_.size()) parts_.resize(id + 1);
    std::unique_ptr<PartBase>& p = parts_[id];
    if (!p) {
      p = std::make_unique<Part<T>>();
      madeOrder_.push_back(id);
    }
    return static_cast<Part<T>&>(*p).value;
  }

  /// The parts that hold only what was read from the content folder (parsed prefabs, clips,
  /// animations, the localisation table), marked by a `kContentCache` member: the same for every
  /// session on that content, whatever it played. A harness that plays run after run, each in a
  /// fresh context, hands them from each run's context to the next (`ScopedContext(Caches&)`).
  class Caches;

private:
  friend class World;
  struct PartBase {
    virtual ~PartBase() = default;
    virtual bool contentCache() const = 0;
  };
  template <class T>
  struct Part final : PartBase {
    T value{};
    bool contentCache() const override { return requires { T::kContentCache; }; }
  };
  static size_t newPartId();
  static Context& makeFirst();
  // The contexts that current() answers, kept beside their owners (context.cpp and the scoped
  // contexts) so that the many look-ups a frame makes (the world, the clock, the input) are a
  // load or two.
  static inline thread_local Context* scoped_ = nullptr;
  static inline Context* shared_ = nullptr;
  template <class T>
  static size_t partId() {
    static const size_t id = newPartId();
    return id;
  }
  // Destroyed in the reverse order of their making, so a part made on the way of another
  // (the settings store reads the data folder) outlives it.
  std::vector<std::unique_ptr<PartBase>> parts_;
  std::vector<size_t> madeOrder_;
  World* world_ = nullptr;  // the current world, set and cleared by the world itself
  friend class ScopedContext;
};

class Context::Caches {
private:
  friend class ScopedContext;
  std::vector<std::pair<size_t, std::unique_ptr<Context::PartBase>>> parts_;
};

/// A fresh context for the calling thread for the time this object lives; the one it replaced
/// is current again after. For a harness that plays runs one after another inside a program
/// (each level of a check, a proof beside the game) without the caller's state and without
/// leaving its own behind. Make it while no world of this thread's exists.
class ScopedContext {
public:
  ScopedContext();
  /// The same, starting with the content caches in `caches` and giving them back (with what
  /// the run added to them) as it ends.
  explicit ScopedContext(Context::Caches& caches);
  ~ScopedContext();
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;

private:
  std::unique_ptr<Context> own_;
  Context* saved_;
  Context::Caches* caches_ = nullptr;
};

}  // namespace engine
