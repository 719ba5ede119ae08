/*
 * Resets, dumps and copies the static fields of the game's classes by walking one table,
 * `kClassStates`. Each row holds a class's name, its scope and pointers to its static reset and
 * visit functions, so no object of the class is needed. The same visit function serves two
 * visitors: StateWriter turns the fields into JSON for the dump, while StateCopier saves them to a
 * flat list or writes them back. The copier stores no names, so a copy can be restored correctly
 * only if table and visits keep the same order between take() and restore().
 */
#include "flow/program_state.h"

#include <variant>

#include "elements/animated_bkgd.h"
#include "elements/boss_event.h"
#include "elements/star_event.h"
#include "elements/transport.h"
#include "engine/core/handle.h"
#include "flow/black_panel.h"
#include "flow/io_helper.h"
#include "flow/ui_level_select.h"
#include "flow/ui_manager.h"
#include "menus/read_local_file.h"
#include "menus/remote_or_keyboard.h"
#include "menus/singleton.h"
#include "menus/sound_manager.h"
#include "player/character_float.h"
#include "player/character_movement.h"
#include "player/character_status.h"
#include "player/death_event.h"
#include "player/gravity_ctrl.h"
#include "player/move_panel_manager.h"

namespace game {

namespace {

struct ClassState {
  const char* name;
  StateScope scope;
  void (*reset)();
  void (*visit)(engine::FieldVisitor&);
};

template <class T>
constexpr ClassState entry(const char* name, StateScope scope) {
  // Both functions must be static members of T with these exact names; a class lacking one fails
  // to compile here.
  return {name, scope, &T::resetClassState, &T::visitClassState};
}

// Every class of the game with class-level fields. A class added here is reset and dumped; a
// class-level field that is not reached from here fails the program-state tests.
constexpr ClassState kClassStates[] = {
    entry<CharacterStatus>("CharacterStatus", StateScope::Level),
    entry<CharacterMovement>("CharacterMovement", StateScope::Level),
    entry<CharacterFloat>("CharacterFloat", StateScope::Level),
    entry<DeathEvent>("DeathEvent", StateScope::Level),
    entry<GravityCtrl>("GravityCtrl", StateScope::Level),
    entry<MovePanelManager>("MovePanelManager", StateScope::Level),
    entry<AnimatedBkgd>("AnimatedBkgd", StateScope::Level),
    entry<BossEvent>("BossEvent", StateScope::Level),
    entry<StarEvent>("StarEvent", StateScope::Level),
    entry<Transport>("Transport", StateScope::Level),
    entry<UIManager>("UIManager", StateScope::Level),
    entry<BlackPanel>("BlackPanel", StateScope::Program),
    entry<IOHelper>("IOHelper", StateScope::Program),
    entry<UILevelSelect>("UILevelSelect", StateScope::Program),
    entry<ReadLocalFile>("ReadLocalFile", StateScope::Program),
    entry<RemoteOrKeyboard>("RemoteOrKeyboard", StateScope::Program),
    entry<Singleton<SoundManager>>("Singleton<SoundManager>", StateScope::Program),
};

// Index and generation are written without resolving the reference, so a handle to an object that
// is gone can still be dumped.
engine::Json handle(engine::SlotId id) { return engine::Json::array({id.index, id.generation}); }

// Writes visited fields into one JSON object, references as raw handles.
class StateWriter final : public engine::FieldVisitor {
public:
  // The bottom of the stack is the caller's object, which must outlive the writer; the top is the
  // container that takes the next value.
  explicit StateWriter(engine::Json& out) : stack_{&out} {}
  void visit(const char* name, bool& v) override { put(name, v); }
  void visit(const char* name, int& v) override { put(name, v); }
  void visit(const char* name, float& v) override { put(name, v); }
  void visit(const char* name, std::string& v) override { put(name, v); }
  void visit(const char* name, engine::Vec2& v) override { put(name, engine::Json::array({v.x, v.y})); }
  void visit(const char* name, engine::Vec3& v) override { put(name, engine::Json::array({v.x, v.y, v.z})); }
  void visit(const char* name, engine::Vec4& v) override { put(name, engine::Json::array({v.x, v.y, v.z, v.w})); }
  void visit(const char* name, engine::ObjectRef& v) override { put(name, handle(v.id())); }
  void visitComponent(const char* name, engine::ComponentRefBase& v, bool (*)(engine::Component*), const char*) override {
    put(name, handle(v.id()));
  }
  void visitEnum(const char* name, int& v, std::span<const char* const>) override { put(name, v); }
  size_t beginList(const char* name, size_t size, bool) override {
    // The pushed pointer refers to an element inside its parent container. It stays good because
    // the parent gets no further values until endList() or endRecord() pops the child.
    stack_.push_back(&put(name, engine::Json::array()));
    return size;
  }
  void endList() override { stack_.pop_back(); }
  bool beginRecord(const char* name) override {
    stack_.push_back(&put(name, engine::Json::object()));
    return true;
  }
  void endRecord() override { stack_.pop_back(); }

private:
  engine::Json& put(const char* name, engine::Json value) {
    engine::Json& top = *stack_.back();
    // Inside a list the name is ignored and the value appended: a list "a" of the ints 3 and 5
    // becomes "a": [3, 5]. In an object the value goes under its name.
    if (top.is_array()) {
      top.push_back(std::move(value));
      return top.back();
    }
    return top[name] = std::move(value);
  }
  std::vector<engine::Json*> stack_;
};

}  // namespace

struct ProgramStateCopy::Values {
  using Value = std::variant<bool, int, float, std::string, engine::Vec2, engine::Vec3, engine::Vec4, engine::ObjectRef,
                             engine::ComponentRefBase, size_t>;
  std::vector<Value> list;
};

namespace {

// Takes every visited field into `values` in the order of the visit, or puts them back in the
// same order: the visit of a class is the same sequence of fields each time.
class StateCopier final : public engine::FieldVisitor {
public:
  // `put` false appends the visited fields to `values`; true reads them from the front and assigns
  // them to the fields.
  StateCopier(std::vector<ProgramStateCopy::Values::Value>& values, bool put) : values_(values), put_(put) {}
  void visit(const char*, bool& v) override { copy(v); }
  void visit(const char*, int& v) override { copy(v); }
  void visit(const char*, float& v) override { copy(v); }
  void visit(const char*, std::string& v) override { copy(v); }
  void visit(const char*, engine::Vec2& v) override { copy(v); }
  void visit(const char*, engine::Vec3& v) override { copy(v); }
  void visit(const char*, engine::Vec4& v) override { copy(v); }
  void visit(const char*, engine::ObjectRef& v) override { copy(v); }
  void visitComponent(const char*, engine::ComponentRefBase& v, bool (*)(engine::Component*), const char*) override { copy(v); }
  void visitEnum(const char*, int& v, std::span<const char* const>) override { copy(v); }
  size_t beginList(const char*, size_t size, bool) override {
    // When putting back, `size` is overwritten with the saved length and returned in place of the
    // current one. With 3 elements saved and 5 there now, 3 is returned, and the next values in
    // the copy belong to those 3 elements.
    copy(size);
    return size;
  }
  void endList() override {}
  bool beginRecord(const char*) override { return true; }
  void endRecord() override {}

private:
  template <class T>
  void copy(T& v) {
    // std::get throws if the stored type differs from the field's, but two fields of the same type
    // swapped in the order would go unnoticed.
    if (put_) v = std::get<T>(values_[next_++]);
    else values_.emplace_back(v);
  }
  std::vector<ProgramStateCopy::Values::Value>& values_;
  bool put_;
  size_t next_ = 0;
};

}  // namespace

// The special members are defined in this file because unique_ptr needs the complete Values type
// to destroy it. A moved-from copy has no values and must not be restored until it is assigned
// again.
ProgramStateCopy::ProgramStateCopy() : values_(std::make_unique<Values>()) {}
ProgramStateCopy::~ProgramStateCopy() = default;
ProgramStateCopy::ProgramStateCopy(ProgramStateCopy&&) noexcept = default;
ProgramStateCopy& ProgramStateCopy::operator=(ProgramStateCopy&&) noexcept = default;

ProgramStateCopy ProgramStateCopy::take() {
  ProgramStateCopy copy;
  StateCopier taker(copy.values_->list, false);
  for (const ClassState& c : kClassStates) c.visit(taker);
  return copy;
}

void ProgramStateCopy::restore() const {
  // Each call makes a new putter that reads from the first value, and the list is not changed, so
  // one copy can be restored repeatedly.
  StateCopier putter(values_->list, true);
  for (const ClassState& c : kClassStates) c.visit(putter);
}

void resetProgramState() {
  for (const ClassState& c : kClassStates) c.reset();
}

void resetLevelState() {
  // Program rows are skipped, so `saveFailing` of IOHelper, for one, survives a level load.
  for (const ClassState& c : kClassStates)
    if (c.scope == StateScope::Level) c.reset();
}

engine::Json dumpProgramState() {
  engine::Json out = engine::Json::object();
  for (const ClassState& c : kClassStates) {
    engine::Json fields = engine::Json::object();
    // A fresh writer per class gives each its own object; `fields` is moved into the result once
    // the visit is over and the writer's pointer to it is no longer used.
    StateWriter writer(fields);
    c.visit(writer);
    out[c.name] = std::move(fields);
  }
  return out;
}

}  // namespace game
