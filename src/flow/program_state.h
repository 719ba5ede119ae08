#pragma once
// The game's class-level fields, owned by one list: every class that has such fields resets
// them in its own `resetClassState()` and lists them in its own `visitClassState()`, and the
// list in program_state.cpp names every such class once, with when its fields go back to their
// start values.
#include <memory>
#include <string>

#include "engine/reflect/json_fields.h"

namespace game {

/// When a class's fields go back to their values at program start.
enum class StateScope {
  Level,    // at each level (re)load, before the level's scene is built: play state of one level
  Program,  // only at a new start of the game: what the menus carry across levels (the language,
            // the world shown, the fade panel's next load, the hint device, the sound manager)
};

/// Sets every class-level field of the game to its value at program start. For the session
/// start, each `--verify` run, each start of the soak tool and each test.
void resetProgramState();

/// Sets the fields of scope Level to their values at program start, so that a level starts the
/// same whatever was played before it. Called when a level's scene is built.
void resetLevelState();

/// Every class-level field of the game, as {"Class": {"field": value, ...}, ...}; references as
/// their raw handles ([index, generation], [0, 0] for none), so a handle left over from another
/// world shows.
engine::Json dumpProgramState();

/// A copy of every class-level field of the game. The fields are one set per thread (a proof
/// plays the game's code on a thread of its own beside the game): a session started on a helper
/// thread takes its copy to the thread that runs it, and a proof played in slices between the
/// game's frames keeps its fields apart from the game's by a copy of each.
class ProgramStateCopy {
public:
  ProgramStateCopy();
  ~ProgramStateCopy();
  ProgramStateCopy(ProgramStateCopy&&) noexcept;
  ProgramStateCopy& operator=(ProgramStateCopy&&) noexcept;
  /// The fields of the calling thread as they are now.
  static ProgramStateCopy take();
  /// Sets the calling thread's fields to this copy.
  void restore() const;

  struct Values;  // the fields' values in the order the classes visit them

private:
  std::unique_ptr<Values> values_;
};

}  // namespace game
