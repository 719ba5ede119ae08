// The game's class-level fields: every one is listed for the program-state reset, the reset
// brings each back to its value at program start whatever was played, and a level reached
// through Continue starts as the same level started on its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/fresh_game.h"
#include "app/runner.h"
#include "elements/animated_bkgd.h"
#include "elements/boss_event.h"
#include "elements/star_event.h"
#include "elements/transport.h"
#include "engine/content/state_dump.h"
#include "engine/core/world.h"
#include "engine/input/input_backend.h"
#include "engine/input/input_script.h"
#include "engine/ui/canvas.h"
#include "flow/black_panel.h"
#include "flow/io_helper.h"
#include "flow/program_state.h"
#include "flow/ui_level_select.h"
#include "flow/ui_manager.h"
#include "harness/solution_run.h"
#include "levels/level_run.h"
#include "levels/scene_layout.h"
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

namespace flow_test {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// Taken before any test runs (the headers above come first, so their fields are initialised by
// then): the class-level fields as the program starts with them.
const Json kAtProgramStart = game::dumpProgramState();

// A variable of the game's sources that keeps its value for the life of the program.
struct StaticField {
  enum Kind { ClassLevel, FileScope, FunctionLocal };
  Kind kind;
  std::string where;  // file:line
  std::string owner;  // the class that declares it (class-level fields)
  std::string name;
  bool perThread = false;  // declared thread_local
};

// The program-lifetime variables the sources under `folders` of `src` declare, neither constexpr nor const:
// `static` data members of classes (headers), and in headers and sources the variables at
// namespace scope and the `static` variables inside functions.
std::vector<StaticField> staticFieldsUnder(const fs::path& src, std::initializer_list<const char*> folders) {
  const std::regex member(R"(^\s*static\s+(inline\s+)?([^;(=]*?)\b(\w+)\s*(\{[^}]*\}|=[^;]*)?;)");
  const std::regex owner(R"(^\s*(?:template\s*<[^>]*>\s*)?(class|struct|union|enum(?:\s+class)?)\s+(\w+)\b[^;]*$)");
  const std::regex space(R"(^\s*(?:inline\s+)?namespace\b[^;]*$)");
  // At namespace scope: a type and a name, then an initialiser or the end of the declaration.
  const std::regex variable(R"(^\s*(?:static\s+|inline\s+|thread_local\s+)*([\w:<>,\s\*&]*?[\w>\*&])\s+[\*&]*(\w+)\s*(=|\{|;|\[))");
  const std::regex notAVariable(R"(^\s*(using|typedef|return|template|friend|extern|namespace|class|struct|union|enum|case|public|private|protected)\b)");
  const auto mutableType = [](const std::string& type) {
    return type.find("constexpr") == std::string::npos && type.find("const ") != 0 && type.find("const ") == type.npos;
  };
  std::vector<StaticField> found;
  for (const char* folder : folders) {
    for (const auto& e : fs::recursive_directory_iterator(src / folder)) {
      const bool header = e.path().extension() == ".h";
      if (!header && e.path().extension() != ".cpp") continue;
      std::ifstream in(e.path());
      enum Scope { Namespace, Class, Block };
      std::vector<std::pair<Scope, std::string>> open;  // the braces open here, what each opened
      std::string pendingClass, line;
      bool pendingNamespace = false, inComment = false;
      bool statementStart = true;  // the line begins a declaration, not a continued one
      int number = 0;
      while (std::getline(in, line)) {
        ++number;
        // Comments and string literals say nothing about declarations.
        std::string code;
        for (size_t i = 0; i < line.size(); ++i) {
          if (inComment) {
            if (line.compare(i, 2, "*/") == 0) inComment = false, ++i;
          } else if (line.compare(i, 2, "//") == 0) {
            break;
          } else if (line.compare(i, 2, "/*") == 0) {
            inComment = true, ++i;
          } else if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i)
              if (line[i] == '\\') ++i;
            code += "\"\"";
          } else {
            code += line[i];
          }
        }
        const size_t first = code.find_first_not_of(" \t"), lastChar = code.find_last_not_of(" \t");
        if (first == code.npos || code[first] == '#') continue;
        const bool continued = !statementStart;
        statementStart = std::string_view(";{}:").find(code[lastChar]) != std::string_view::npos;
        const std::string where = e.path().lexically_relative(src).string() + ":" + std::to_string(number);
        const bool atNamespaceScope = std::all_of(open.begin(), open.end(), [](const auto& o) { return o.first == Namespace; });
        const bool inClass = !open.empty() && open.back().first == Class;
        const bool inFunction = std::any_of(open.begin(), open.end(), [](const auto& o) { return o.first == Block; });
        std::smatch m;
        if (continued) {
          // the rest of a declaration begun above
        } else if (inClass && std::regex_search(code, m, member)) {
          if (mutableType(m[2]))
            found.push_back({StaticField::ClassLevel, where, open.back().second, m[3], m[2].str().find("thread_local") != std::string::npos});
        } else if (inFunction && std::regex_search(code, m, member)) {
          if (mutableType(m[2])) found.push_back({StaticField::FunctionLocal, where, "", m[3]});
        } else if (atNamespaceScope && !std::regex_search(code, notAVariable) && std::regex_search(code, m, variable)) {
          if (mutableType(m[1])) found.push_back({StaticField::FileScope, where, "", m[2]});
        }
        if (std::regex_search(code, m, owner)) pendingClass = m[2];
        if (std::regex_search(code, space)) pendingNamespace = true;
        for (char c : code) {
          if (c == '{') {
            open.push_back({pendingNamespace ? Namespace : !pendingClass.empty() ? Class : Block, pendingClass});
            pendingClass.clear();
            pendingNamespace = false;
          } else if (c == '}') {
            if (!open.empty()) open.pop_back();
          } else if (c == ';') {
            pendingClass.clear();
          }
        }
      }
    }
  }
  return found;
}

std::vector<StaticField> staticFieldsOfTheGame() {
  return staticFieldsUnder(fs::path(QT_CONTENT_DIR).parent_path() / "src", {"player", "elements", "flow", "menus", "levels", "harness", "app"});
}

// Fields that hold no state: nothing to reset.
// (The proofs between frames: each proof is listed from its start to its destruction.)
const std::set<std::string> kNoState = {"Singleton::_lock", "LevelProver::framePaced_"};

TEST(ProgramStateTest, EveryClassLevelFieldOfTheGameIsInTheResetList) {
  const Json dump = game::dumpProgramState();
  const std::vector<StaticField> fields = staticFieldsOfTheGame();
  ASSERT_GT(fields.size(), 20u) << "the header scan found too little to be right";
  for (const StaticField& f : fields) {
    if (f.kind != StaticField::ClassLevel) continue;
    // A proof runs the game's code on a thread of its own beside the game: each thread has its
    // own set of the fields.
    EXPECT_TRUE(f.perThread) << "src/" << f.where << ": " << f.owner << "::" << f.name << " must be declared thread_local";
    if (kNoState.count(f.owner + "::" + f.name)) continue;
    bool listed = false;
    for (auto it = dump.begin(); it != dump.end(); ++it) {
      const std::string& key = it.key();
      if ((key == f.owner || key.rfind(f.owner + "<", 0) == 0) && it->contains(f.name)) listed = true;
    }
    EXPECT_TRUE(listed) << "src/" << f.where << ": " << f.owner << "::" << f.name
                        << " is a class-level field that no reset lists: reset it in " << f.owner
                        << "::resetClassState(), list it in " << f.owner
                        << "::visitClassState() and name the class in src/flow/program_state.cpp";
  }
}

// Variables at namespace scope and static variables in functions: program state that no reset
// reaches. Each goes into the session's context (`engine::Context::part`), which a new session
// replaces, or becomes a class-level field with a reset; what holds no state is named here.
// The browser build's page runs one session from its load to its close, and nothing in it starts a
// second (no --verify, soak or test there): what the page keeps between animation frames lives
// as long as the page does.
constexpr const char* kOnePagePerRun = "the browser build's page state: one session per page, never restarted";
const std::map<std::string, std::string> kStatelessStatics = {
    {"app/runner.cpp:done", "component types are registered once per process; the type registry is no session's state"},
    {"app/front_end.cpp:kept", kOnePagePerRun}, {"app/front_end.cpp:running", kOnePagePerRun},
    {"app/front_end.cpp:window", kOnePagePerRun},
    {"app/backends/browser.cpp:motion", kOnePagePerRun}, {"app/backends/browser.cpp:motionAt", kOnePagePerRun},
    {"app/backends/browser.cpp:session", kOnePagePerRun}, {"app/backends/browser.cpp:drawn", kOnePagePerRun},
    {"app/backends/browser.cpp:answer", kOnePagePerRun}, {"app/backends/browser.cpp:steppedByPage", kOnePagePerRun},
    {"app/backends/browser.cpp:passTimes", kOnePagePerRun}, {"app/backends/browser.cpp:failing", kOnePagePerRun},
    {"app/backends/browser.cpp:framePass", kOnePagePerRun}, {"app/backends/browser.cpp:hiddenSinceLastPass", kOnePagePerRun},
    {"app/backends/browser.cpp:turnButtonsShown", kOnePagePerRun},
};

TEST(ProgramStateTest, TheGameKeepsNoStateInVariablesOutsideItsClasses) {
  for (const StaticField& f : staticFieldsOfTheGame()) {
    if (f.kind == StaticField::ClassLevel) continue;
    const std::string file = f.where.substr(0, f.where.rfind(':'));
    if (kStatelessStatics.count(file + ":" + f.name)) continue;
    ADD_FAILURE() << "src/" << f.where << ": " << f.name << " is " << (f.kind == StaticField::FileScope ? "a variable at namespace scope" : "a static variable in a function")
                  << " that keeps program state no reset reaches: keep it in a part of engine::Context::current() "
                  << "or make it a class-level field with a reset, or name it in kStatelessStatics with why it holds no state";
  }
}

TEST(ProgramStateTest, TheScanFindsEveryKindOfProgramLifetimeVariable) {
  const fs::path root = fs::temp_directory_path() / ("qt-static-scan-" + std::to_string(::getpid()));
  fs::create_directories(root / "game");
  std::ofstream(root / "game" / "sample.h") << R"(#pragma once
namespace game {
class Sample {
public:
  static int count;                  // found
  static constexpr int kMax = 4;
  static const char* const kName;
  static void reset();
  struct Inner {
    static inline bool flag = false;  // found
  };
};
}  // namespace game
)";
  std::ofstream(root / "game" / "sample.cpp") << R"(#include "sample.h"
namespace game {
namespace {
constexpr int kLimit = 3;
const char* const kText = "static int fake;";
std::map<std::string, int> cache;    // found
int calls = 0;                       // found
struct Part {
  int value = 0;
};
int twice(int x) { return 2 * x; }
}  // namespace
int Sample::count = 0;
std::optional<bool>& request() {
  static std::optional<bool> r;      // found
  static const int kOnce = twice(2);
  int local = 0;
  return r;
}
}  // namespace game
)";
  std::set<std::string> names;
  for (const StaticField& f : staticFieldsUnder(root, {"game"})) names.insert(std::to_string(f.kind) + " " + f.owner + "::" + f.name);
  fs::remove_all(root);
  EXPECT_EQ(names, (std::set<std::string>{"0 Sample::count", "0 Inner::flag", "1 ::cache", "1 ::calls", "2 ::r"}));
}

// The frame-exact input of level n's shipped solution, recorded once for all the tests here.
// Recording plays the level in a world of its own: call it while no session runs.
const engine::InputScript& solutionInput(int n) {
  static std::map<int, engine::InputScript> recorded;
  auto it = recorded.find(n);
  if (it != recorded.end()) return it->second;
  const fs::path level = game::levelFilePath(n);
  const fs::path scratch = fs::temp_directory_path() / ("qt-program-state-" + std::to_string(::getpid()));
  const game::LevelRunReport r = game::runSolution(level, game::solutionFilePath(level), scratch);
  EXPECT_TRUE(r.passed()) << "level " << n << ": " << r.json().dump();
  return recorded.emplace(n, engine::InputScript::parse(r.recorded, "level " + std::to_string(n) + " (recorded)")).first->second;
}

// Plays the game in one session: levels started with --level, played with their solutions and
// left through their success menus.
class SessionPlayTest : public qt_test::FreshSessionTest {
protected:
  void start(int level) {
    app::RunOptions o;
    o.level = level;
    startSession(o);
  }
  engine::World& world() { return session->world(); }
  /// Steps until level n's scene is the active one; false when it does not come.
  bool stepInto(int n) {
    for (int i = 0; i < 600; ++i) {
      session->step();
      if (world().activeSceneBuildIndex() == game::layout::levelScene(n)) return true;
    }
    return false;
  }
  /// Plays level n, started in the frame before, with its solution's input (recorded before the
  /// session started) until its success menu shows. False when it does not.
  bool playThrough(int n) {
    world().system<engine::InputSystem>().install<engine::ScriptedInputBackend>(solutionInput(n));
    // The last level's success menu comes after its ending cutscene.
    for (int i = 0; i < 60 * 120; ++i) {
      session->step();
      if (const engine::Object* menu = world().findWithTag("UISucceed"))
        if (menu->getComponent<engine::CanvasGroup>()->alpha == 1) return true;
    }
    return false;
  }
  /// Presses Continue in the success menu, with level n as the level it goes on to.
  void continueTo(int n) {
    game::UIManager* ui = world().findObjectOfType<game::UIManager>();
    ASSERT_NE(ui, nullptr);
    world().system<engine::InputSystem>().install<engine::ManualInputBackend>();
    ui->ContinueButton();
    const int b = game::layout::levelScene(n);
    game::BlackPanel::levelToLoad = b;
    game::BlackPanel::artSceneToLoad = game::UIManager::continueArtScene(b - 1, world().sceneCount());
  }
};

TEST_F(SessionPlayTest, AfterFloatingBoxAndBossLevelsTheResetLeavesEveryFieldAsAtProgramStart) {
  for (int n : {35, 18, 90}) solutionInput(n);
  start(35);  // floating, with wind
  ASSERT_TRUE(stepInto(35));
  ASSERT_TRUE(playThrough(35));
  for (int n : {18, 90}) {  // a box level, the boss level
    continueTo(n);
    ASSERT_TRUE(stepInto(n)) << "level " << n;
    ASSERT_TRUE(playThrough(n)) << "level " << n;
  }
  // Fields of the menus and the device: changed by hand, as the menus change them.
  game::UILevelSelect::_worldNo = 4;
  game::ReadLocalFile::_nowLocalType = game::Local::Japanese;
  game::RemoteOrKeyboard::isRemote = true;
  game::IOHelper::saveFailing = true;
  ASSERT_NE(game::dumpProgramState(), kAtProgramStart) << "the play changed nothing: the test tests nothing";
  session.reset();
  game::resetProgramState();
  EXPECT_EQ(game::dumpProgramState().dump(2), kAtProgramStart.dump(2));
}

// The boss level played twice in one session: first the boss is turned onto a spike (its death
// shows the fail menu), then Replay and the shipped solution bring the new boss into its portal.
// The boss of the replay must fall as the level turns, whatever the dead boss left set.
TEST_F(SessionPlayTest, TheBossMovesInAReplayOfItsLevelAfterItDied) {
  const int n = game::layout::kLevelCount;  // the boss level
  // The shipped solution up to the turn that rolls the boss along the bottom row to its portal's
  // nook (the last but one), made the other way: the boss rolls onto the spike.
  const fs::path level = game::levelFilePath(n);
  std::ifstream in(game::solutionFilePath(level));
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t last = text.rfind("tilt right");
  ASSERT_NE(last, std::string::npos);
  const size_t along = text.rfind("tilt right", last - 1);
  ASSERT_NE(along, std::string::npos);
  text = text.substr(0, along) + "tilt left\nsettle\n";
  const fs::path killing = dir / "boss-dies.solution";
  std::ofstream(killing) << text << "\nwait 240\n";
  const game::LevelRunReport r = game::runSolution(level, killing, dir / "scratch");
  ASSERT_FALSE(r.reachedPortal) << r.json().dump();
  const engine::InputScript killInput = engine::InputScript::parse(r.recorded, "boss-dies (recorded)");
  solutionInput(n);

  start(n);
  ASSERT_TRUE(stepInto(n));
  const engine::ObjectRef firstBoss = world().findWithTag("Boss");
  ASSERT_TRUE(firstBoss);
  world().system<engine::InputSystem>().install<engine::ScriptedInputBackend>(killInput);
  bool failShown = false;
  for (int i = 0; i < 60 * 120 && !failShown; ++i) {
    session->step();
    if (const engine::Object* menu = world().findWithTag("UIFail")) failShown = menu->getComponent<engine::CanvasGroup>()->alpha == 1;
  }
  ASSERT_TRUE(failShown) << "the boss's death did not show the fail menu";
  ASSERT_TRUE(game::BossEvent::bossDie);

  world().system<engine::InputSystem>().install<engine::ManualInputBackend>();
  world().findObjectOfType<game::UIManager>()->ReplayButton();
  bool reloaded = false;
  for (int i = 0; i < 600 && !reloaded; ++i) {
    session->step();
    reloaded = !firstBoss && world().findWithTag("Boss");
  }
  ASSERT_TRUE(reloaded) << "Replay did not build the level again";
  const engine::Vec3 bossAtStart = world().findWithTag("Boss")->transform.position();
  EXPECT_TRUE(playThrough(n)) << "the replayed level's solution did not bring the boss into its portal";
  if (const engine::Object* boss = world().findWithTag("Boss")) {
    EXPECT_NE(boss->transform.position(), bossAtStart) << "the boss never moved";
  }
}

// What a state dump says of the level's own scenes, by object path: the objects kept alive
// across loads (the fade panel, the save data, the sound manager) carry the run before them
// by design and stay out.
// Sprite sheets step on the program's frame counter (every n-th frame since the program
// started), so the picture they show when a level starts depends on how long the program has
// run, in a fresh start as much as after other levels: their phase stays out.
struct ClockDriven {
  const char* type;
  std::vector<const char*> fields;
};
const ClockDriven kClockDriven[] = {{"AniPlay", {"timeOffset", "returned"}}, {"ObjectAnim", {"index", "returning"}}};

std::map<std::string, Json> levelObjects(const Json& dump) {
  static const std::set<std::string> kKeptAlive = {"FadePanel", "SaveData", "(Singleton) SoundManager"};
  std::map<std::string, Json> objects;
  for (Json o : dump) {
    const std::string path = o.at("path");
    if (kKeptAlive.count(path.substr(0, path.find('/')))) continue;
    bool clockDriven = false;
    for (Json& c : o.at("components"))
      for (const ClockDriven& d : kClockDriven)
        if (c.at("type") == d.type) {
          clockDriven = true;
          for (const char* f : d.fields) c.at("fields").erase(f);
        }
    if (clockDriven)
      for (Json& c : o.at("components"))
        if (c.at("type") == "MeshRenderer" && c.at("fields").contains("material")) c["fields"]["material"].erase("mainTextureOffset");
    objects[path] = o;
  }
  return objects;
}

// The differences of two dumps, one line each: objects only in one, fields that differ.
std::string differences(const Json& fresh, const Json& reached) {
  const auto a = levelObjects(fresh), b = levelObjects(reached);
  std::ostringstream out;
  for (const auto& [path, o] : a) {
    auto it = b.find(path);
    if (it == b.end()) {
      out << "  only when started on its own: " << path << "\n";
      continue;
    }
    if (o == it->second) continue;
    const Json patch = Json::diff(o, it->second);
    for (const Json& op : patch) out << "  " << path << " " << op.value("path", "") << ": " << o.value(Json::json_pointer(op.value("path", "")), Json()).dump() << " -> " << op.value("value", Json()).dump() << "\n";
  }
  for (const auto& [path, o] : b)
    if (!a.count(path)) out << "  only when reached through Continue: " << path << "\n";
  return out.str();
}

// The window starts its session on a helper thread while the display opens and runs it on the
// main one; the class-level fields are one set per thread, so the session's go along.
TEST_F(SessionPlayTest, ASessionStartedOnAnotherThreadRunsAsOneStartedOnItsOwn) {
  auto play = [this](bool elsewhere) {
    if (elsewhere) {
      game::ProgramStateCopy started;
      std::thread([&] {
        start(5);
        started = game::ProgramStateCopy::take();
      }).join();
      started.restore();
    } else {
      start(5);
    }
    std::vector<Json> dumps;
    for (int f = 0; f <= 90; ++f) {
      if (f % 30 == 0) dumps.push_back({engine::dumpWorld(), game::dumpProgramState()});
      session->step();
    }
    return dumps;
  };
  const std::vector<Json> here = play(false), elsewhere = play(true);
  ASSERT_EQ(here.size(), elsewhere.size());
  for (size_t i = 0; i < here.size(); ++i)
    EXPECT_TRUE(here[i] == elsewhere[i]) << "frame " << i * 30 << ": " << Json::diff(here[i], elsewhere[i]).dump().substr(0, 400);
}

TEST_F(SessionPlayTest, ALevelReachedThroughContinueStartsAsTheSameLevelStartedOnItsOwn) {
  // The frames compared: the level's first and a second later.
  const int kFrames[] = {0, 60};
  // The state of each sample level started with --level, frame by frame.
  std::map<int, std::vector<Json>> fresh;
  auto dumpFrames = [&](std::vector<Json>& into) {
    int at = 0;
    for (int f : kFrames) {
      for (; at < f; ++at) session->step();
      into.push_back(engine::dumpWorld());
    }
  };
  struct Case {
    int earlier;
    const char* kind;
    std::vector<int> levels;  // one or more of every world among the cases
  };
  const Case cases[] = {
      {35, "floating", {2, 52, 84}},
      {18, "box", {40, 70}},
      {90, "boss", {20, 84}},
      {80, "dark", {40, 5}},
  };
  for (const Case& c : cases) solutionInput(c.earlier);
  for (const Case& c : cases) {
    for (int n : c.levels) {
      SCOPED_TRACE(testing::Message() << "level " << n << " after level " << c.earlier << " (" << c.kind << ")");
      if (!fresh.count(n)) {
        start(n);
        ASSERT_TRUE(stepInto(n));
        dumpFrames(fresh[n]);
      }
      start(c.earlier);
      ASSERT_TRUE(stepInto(c.earlier));
      ASSERT_TRUE(playThrough(c.earlier));
      continueTo(n);
      ASSERT_TRUE(stepInto(n));
      std::vector<Json> reached;
      dumpFrames(reached);
      for (size_t i = 0; i < reached.size(); ++i)
        EXPECT_EQ(differences(fresh[n][i], reached[i]), "") << "frame " << kFrames[i] << " of the level";
    }
  }
}

}  // namespace
}  // namespace flow_test
