// The game's class-level fields: every one is listed for the program-state reset, the reset
// brings each back to its value at program start whatever was played, and a level reached
// through Continue starts as the same level started on its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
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

struct StaticField {
  std::string where;  // file:line
  std::string owner;  // the class that declares it
  std::string name;
};

// The static data members declared in the game's headers: `static` declarations without a
// parameter list that are neither constexpr nor const, with the class they stand in.
std::vector<StaticField> staticFieldsOfTheGame() {
  const fs::path src = fs::path(QT_CONTENT_DIR).parent_path() / "src";
  const std::regex member(R"(^\s*static\s+(inline\s+)?([^;(=]*?)\b(\w+)\s*(\{[^}]*\}|=[^;]*)?;)");
  const std::regex owner(R"(^\s*(?:template\s*<[^>]*>\s*)?(class|struct)\s+(\w+)\b[^;]*$)");
  std::vector<StaticField> found;
  for (const char* folder : {"player", "elements", "flow", "menus", "levels"}) {
    for (const auto& e : fs::recursive_directory_iterator(src / folder)) {
      if (e.path().extension() != ".h") continue;
      std::ifstream in(e.path());
      std::vector<std::pair<std::string, int>> classes;  // open classes and the depth inside them
      std::string pending, line;
      int depth = 0, number = 0;
      bool inComment = false;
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
        std::smatch m;
        if (!classes.empty() && depth == classes.back().second && std::regex_search(code, m, member)) {
          const std::string type = m[2];
          if (type.find("constexpr") == std::string::npos && type.rfind("const ", 0) != 0)
            found.push_back({e.path().lexically_relative(src).string() + ":" + std::to_string(number), classes.back().first, m[3]});
        }
        if (std::regex_search(code, m, owner)) pending = m[2];
        for (char c : code) {
          if (c == '{') {
            ++depth;
            if (!pending.empty()) classes.push_back({pending, depth});
            pending.clear();
          } else if (c == '}') {
            if (!classes.empty() && classes.back().second == depth) classes.pop_back();
            --depth;
          }
        }
      }
    }
  }
  return found;
}

// Fields that hold no state: nothing to reset.
const std::set<std::string> kNoState = {"Singleton::_lock"};

TEST(ProgramStateTest, EveryClassLevelFieldOfTheGameIsInTheResetList) {
  const Json dump = game::dumpProgramState();
  const std::vector<StaticField> fields = staticFieldsOfTheGame();
  ASSERT_GT(fields.size(), 20u) << "the header scan found too little to be right";
  for (const StaticField& f : fields) {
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
