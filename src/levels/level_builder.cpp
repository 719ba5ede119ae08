#include "levels/level_builder.h"

#include <algorithm>
#include <cmath>

#include "flow/program_state.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"

namespace game {

using engine::Json;

namespace {

bool isSolid(char ch) { return ch == '#' || ch == '=' || ch == '%'; }

Cell solidCell(char ch) { return ch == '=' ? Cell::Ice : ch == '%' ? Cell::Jelly : Cell::Brick; }

// Ice and jelly look the same everywhere; bricks take their world's colours (art/world<N>/).
std::string solidSprite(Cell c, int world) {
  if (c == Cell::Ice) return "ice";
  if (c == Cell::Jelly) return "jelly";
  return world >= 1 && world <= 6 ? "world" + std::to_string(world) + "/brick" : "brick";
}
const char* solidTag(Cell c) { return c == Cell::Ice ? "Ice" : c == Cell::Jelly ? "Jelly" : "Untagged"; }
const char* solidName(Cell c) { return c == Cell::Ice ? "IceRun" : c == Cell::Jelly ? "JellyRun" : "BrickRun"; }

// Object names of placed elements, unique within the level root: kind name + number.
std::string elementName(const Placed& p) {
  static const std::pair<Cell, const char*> kNames[] = {
      {Cell::Sand, "Sand"}, {Cell::Rope, "Rope"}, {Cell::Spike, "Spike"}, {Cell::SkyWall, "SkyWall"},
      {Cell::Star, "Star"}, {Cell::Portal, "Portal"}, {Cell::Box, "BoxTrack"}, {Cell::WindBrick, "WindBrick"},
      {Cell::WindSwitch, "WindSwitch"}, {Cell::Lift, "Lift"}, {Cell::LiftSwitch, "LiftSwitch"},
      {Cell::Teleporter, "Teleporter"}, {Cell::Destination, "Destination"}, {Cell::FireflyTrigger, "FireflyTrigger"},
      {Cell::Boss, "Boss"}, {Cell::BossPortal, "BossPortal"}, {Cell::TutorStep, "Step"}, {Cell::Grass, "Grass"}};
  for (auto& [cell, name] : kNames)
    if (cell == p.cell) return name + std::to_string(p.number);
  return "Cell";
}

Json vec3(float x, float y, float z = 0) { return Json::array({x, y, z}); }

// The path of a placed element from the scene's top: its section root, then its own name.
std::string mapPath(const Placed* p) { return LevelFile::sectionName(p->section) + "/" + elementName(*p); }

}  // namespace

engine::Vec2 playReach(const LevelFile& lv) {
  // How far the play area reaches from the root of its section, in any section.
  float reachX = 0, reachY = 0;
  for (const LevelSection& section : lv.sections)
    for (int r = 0; r < section.height(); ++r)
      for (int c = 0; c < section.width(); ++c)
        if (section.grid[static_cast<size_t>(r)][static_cast<size_t>(c)] != '.') {
          const engine::Vec2 p = section.cellCentre(c, r);
          reachX = std::max(reachX, std::abs(p.x) + 0.5f);
          reachY = std::max(reachY, std::abs(p.y) + 0.5f);
        }
  // A level that turns shows its play area lying on either side too.
  if (lv.rotation) reachX = reachY = std::max(reachX, reachY);
  return {reachX, reachY};
}

HintBand hintBand(engine::Vec2 reach, engine::Vec2 viewHalf) {
  const float top = viewHalf.y - reach.y;   // free units above the play area
  const float side = viewHalf.x - reach.x;  // free units left of it
  const float viewW = 2 * viewHalf.x, viewH = 2 * viewHalf.y;
  // The band above the level while it is tall enough for two lines of text, else the band on
  // the left, whichever is larger when neither is comfortable. The pause button holds the top
  // right corner and the tilt indicator the bottom right one.
  if (top >= kHintMinTop || (side < kHintMinSide && top * viewW >= side * viewH))
    return {{0.1f, (viewHalf.y + reach.y) / viewH}, {0.85f, 1.0f}};
  return {{0.0f, 0.1f}, {side / viewW, 0.9f}};
}

HintBand hintBand(const LevelFile& lv) { return hintBand(playReach(lv), {kViewHalfWidth, kViewHalfHeight}); }

engine::Vec2 viewHalfOn(engine::Vec2 screen) {
  // The camera shows at least the 16 x 9 view: a wider screen shows more across, a taller one
  // more rows.
  const float aspect = screen.y > 0 ? screen.x / screen.y : kViewHalfWidth / kViewHalfHeight;
  if (aspect >= kViewHalfWidth / kViewHalfHeight) return {kViewHalfHeight * aspect, kViewHalfHeight};
  return {kViewHalfWidth, kViewHalfWidth / aspect};
}

std::vector<BrickRun> brickRuns(const LevelFile& level, int section) {
  std::vector<BrickRun> runs;
  const LevelSection& lv = level.sections.at(static_cast<size_t>(section));
  const int w = lv.width(), h = lv.height();
  std::vector<std::vector<bool>> used(h, std::vector<bool>(w, false));
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w;) {
      const char ch = lv.grid[r][c];
      int end = c;
      if (isSolid(ch))
        while (end + 1 < w && lv.grid[r][end + 1] == ch) ++end;
      if (isSolid(ch) && end > c) {
        runs.push_back({solidCell(ch), c, r, end - c + 1, false});
        for (int i = c; i <= end; ++i) used[r][i] = true;
      }
      c = end + 1;
    }
  for (int c = 0; c < w; ++c)
    for (int r = 0; r < h;) {
      const char ch = lv.grid[r][c];
      if (!isSolid(ch) || used[r][c]) {
        ++r;
        continue;
      }
      int end = r;
      while (end + 1 < h && lv.grid[end + 1][c] == ch && !used[end + 1][c]) ++end;
      runs.push_back({solidCell(ch), c, r, end - r + 1, true});
      r = end + 1;
    }
  return runs;
}

namespace {

// A component entry of a scene file: its type and its fields, named as the component's
// visitFields names them (a test checks every entry the builder writes against them).
Json component(const char* type, Json fields = Json::object()) {
  fields["type"] = type;
  return fields;
}

// The collider runs of the bricks, ice and jelly, under the root of their section: each run's
// object at the middle of the run, its cells' pictures as children.
void addBrickRuns(const LevelFile& lv, std::vector<Json>& sections) {
  int runNumber = 0;
  for (size_t section = 0; section < lv.sections.size(); ++section)
    for (const BrickRun& run : brickRuns(lv, static_cast<int>(section))) {
      const engine::Vec2 first = lv.sections[section].cellCentre(run.column, run.row);
      const float half = (run.length - 1) * 0.5f;
      const engine::Vec2 mid = run.upright ? engine::Vec2(first.x, first.y - half) : engine::Vec2(first.x + half, first.y);
      Json cells = Json::array();
      for (int i = 0; i < run.length; ++i) {
        const float off = i - half;
        cells.push_back({{"name", "Cell" + std::to_string(i + 1)},
                         {"position", run.upright ? vec3(0, -off) : vec3(off, 0)},
                         {"components", Json::array({component("SpriteRenderer", {{"sprite", solidSprite(run.cell, lv.world)}})})}});
      }
      const float len = static_cast<float>(run.length);
      Json components = Json::array({component("BoxCollider", {{"size", run.upright ? vec3(1, len, 1) : vec3(len, 1, 1)}})});
      if (run.cell == Cell::Ice) components.push_back(component("IceEvent"));
      sections[section].push_back({{"name", solidName(run.cell) + std::to_string(++runNumber)},
                                   {"tag", solidTag(run.cell)},
                                   {"layer", "Brick"},
                                   {"position", vec3(mid.x, mid.y)},
                                   {"components", components},
                                   {"children", cells}});
    }
}

// What placed elements gather for objects elsewhere in the scene: the rope bricks that the
// level root's RotateCtrl turns, and the wind groups that the character's WindSwitchManager
// drives.
struct Gathered {
  Json ropes = Json::array();
  Json windA = Json::array(), windB = Json::array(), switchA = Json::array(), switchB = Json::array();
  std::vector<int> revealedStars;  // stars that a tutorial step switches on
};

// A per-cell builder: completes the node of a placed element (its prefab, name and position are
// set) and notes what other objects need of it.
using CellBuilder = void (*)(const LevelFile& lv, const Placed& p, engine::Vec2 at, Json& node, Gathered& g);

void buildRope(const LevelFile&, const Placed& p, engine::Vec2, Json&, Gathered& g) { g.ropes.push_back(mapPath(&p)); }

void buildStar(const LevelFile&, const Placed& p, engine::Vec2, Json& node, Gathered& g) {
  if (std::find(g.revealedStars.begin(), g.revealedStars.end(), p.number) != g.revealedStars.end()) node["active"] = false;
}

void buildLift(const LevelFile& lv, const Placed& p, engine::Vec2 at, Json& node, Gathered&) {
  // The lift root stands on the corner right of its lower left cell, its first platform at the
  // bottom of that cell.
  node["position"] = vec3(at.x + 0.5f, at.y + 2.5f);
  Json switches = Json::array();
  for (const LiftLink& l : lv.lifts)
    if (l.lift == p.number)
      for (int s : l.switches) switches.push_back(mapPath(lv.find(Cell::LiftSwitch, s)));
  node["components"] = Json::array({component("LiftCtrl", {{"switches", switches}})});
}

void buildWindBrick(const LevelFile& lv, const Placed& p, engine::Vec2, Json& node, Gathered& g) {
  WindLink link{p.number, 'A', 0};
  for (const WindLink& l : lv.winds)
    if (l.brick == p.number) link = l;
  node["rotation"] = vec3(0, 0, 90.0f * link.turns);
  (link.group == 'A' ? g.windA : g.windB).push_back(mapPath(&p));
}

void buildWindSwitch(const LevelFile& lv, const Placed& p, engine::Vec2, Json& node, Gathered& g) {
  // A switch belongs to the group of the wind bricks it is listed with; a switch with no group
  // of its own follows the group of wind brick with its number, else A.
  char group = 'A';
  for (const WindLink& l : lv.winds)
    if (l.brick == p.number) group = l.group;
  node["components"] = Json::array({component("WindSwitch", {{"isSwitchA", group == 'A'}})});
  (group == 'A' ? g.switchA : g.switchB).push_back(mapPath(&p));
}

void buildTeleporter(const LevelFile& lv, const Placed& p, engine::Vec2, Json& node, Gathered&) {
  for (const TeleportLink& l : lv.teleports)
    if (l.teleporter == p.number)
      node["components"] =
          Json::array({component("Transport", {{"destination", mapPath(lv.find(Cell::Destination, l.destination))}})});
}

// A box's track ends in a post two cells to either side. Where that cell holds something (a
// wall the box is pushed against, a star, the start, a spike), the post's picture is left out:
// the thing there marks the end of the track, and a post drawn into a wall brick or under a
// star would show one element over another. The stop itself stays, so the box stops as before.
void buildBox(const LevelFile& lv, const Placed& p, engine::Vec2, Json& node, Gathered&) {
  const std::string& row = lv.sections[static_cast<size_t>(p.section)].grid[static_cast<size_t>(p.row)];
  Json children = Json::array();
  for (const auto& [side, name] : {std::pair{-2, "StopLeft"}, std::pair{2, "StopRight"}}) {
    const int column = p.column + side;
    const char there = column >= 0 && column < static_cast<int>(row.size()) ? row[static_cast<size_t>(column)] : '.';
    if (freeCell(there)) continue;
    children.push_back({{"name", name}, {"components", Json::array({component("SpriteRenderer", {{"enabled", false}})})}});
  }
  if (!children.empty()) node["children"] = children;
}

void buildFireflyTrigger(const LevelFile&, const Placed&, engine::Vec2, Json& node, Gathered&) {
  node["components"] = Json::array({component("FireflyEvent", {{"fireflies", "Map/Fireflies"}})});
}

constexpr std::pair<Cell, CellBuilder> kCellBuilders[] = {
    {Cell::Rope, buildRope},           {Cell::Star, buildStar},
    {Cell::Lift, buildLift},           {Cell::WindBrick, buildWindBrick},
    {Cell::WindSwitch, buildWindSwitch}, {Cell::Teleporter, buildTeleporter},
    {Cell::FireflyTrigger, buildFireflyTrigger}, {Cell::Box, buildBox},
};

// The placed elements under the root of their section; returns the character's node (placed by
// the caller, after the rest).
Json addElements(const LevelFile& lv, std::vector<Json>& sections, Gathered& g) {
  for (const StepLink& s : lv.steps)
    if (s.star) g.revealedStars.push_back(s.star);
  Json player;
  for (const Placed& p : lv.placed) {
    const engine::Vec2 at = lv.sections[static_cast<size_t>(p.section)].cellCentre(p.column, p.row);
    const LegendEntry* e = nullptr;
    for (const LegendEntry& l : legend())
      if (l.cell == p.cell) e = &l;
    if (p.cell == Cell::LiftSpan || !e) continue;
    if (p.cell == Cell::PlayerStart) {
      player = {{"prefab", lv.floating ? "floating_player" : "player"},
                {"name", lv.floating ? "FloatingPlayer" : "Player"},
                {"position", vec3(at.x, at.y)}};
      continue;
    }
    Json node = {{"prefab", e->prefab}, {"name", elementName(p)}, {"position", vec3(at.x, at.y)}};
    for (const auto& [cell, build] : kCellBuilders)
      if (cell == p.cell) build(lv, p, at, node, g);
    sections[static_cast<size_t>(p.section)].push_back(node);
  }
  return player;
}

// A lift's platforms come back in at the ends of its span: the rising ones at the bottom of the
// lift cell, above the wall below it, the sinking ones at the top of the span. Each column gets
// a solid foot up to where a rising platform appears, and, where a ceiling closes the span's
// top, a solid head down to where a sinking platform appears. A character standing at either
// end is then under the next platform and rides it, rather than standing in a pit that the
// platforms come back into (at the top, with the level upside down).
void addLiftEnds(const LevelFile& lv, std::vector<Json>& sections) {
  // From the lift prefab, above the lift cell's centre: the top face of the lowest rising
  // platform and the bottom face of the highest sinking one.
  constexpr float kLowTop = 0.05f, kHighBottom = 3.95f;
  // The span runs through the lift's row and the four above it.
  constexpr int kSpanRows = 5;
  for (const Placed* lift : lv.all(Cell::Lift)) {
    const LevelSection& section = lv.sections[static_cast<size_t>(lift->section)];
    const engine::Vec2 at = section.cellCentre(lift->column, lift->row);
    Json& children = sections[static_cast<size_t>(lift->section)];
    auto block = [&](const std::string& name, float x, float low, float high) {
      const float height = high - low;
      children.push_back({{"name", name + std::to_string(lift->number)},
                          {"layer", "Brick"},
                          {"position", vec3(x, (low + high) * 0.5f)},
                          {"components", Json::array({component("BoxCollider", {{"size", vec3(1, height, 1)}})})},
                          {"children", Json::array({{{"name", "Cell"},
                                                     {"scale", vec3(1, height, 1)},
                                                     {"components", Json::array({component("SpriteRenderer", {{"sprite", solidSprite(Cell::Brick, lv.world)}})})}}})}});
    };
    const int above = lift->row - kSpanRows;
    for (int dx = 0; dx < 2; ++dx) {
      const char* side = dx == 0 ? "A" : "B";
      block(std::string("LiftFoot") + side, at.x + dx, at.y - 0.5f, at.y + kLowTop);
      const int column = lift->column + dx;
      if (above >= 0 && column < section.width() && isSolid(section.grid[static_cast<size_t>(above)][static_cast<size_t>(column)]))
        block(std::string("LiftHead") + side, at.x + dx, at.y + kHighBottom, at.y + kSpanRows - 0.5f);
    }
  }
}

// What the character carries: a lamp in a level lit by fireflies (the firefly trigger puts it
// out when it releases the swarm), the wind groups' manager in a level with wind.
void equipPlayer(const LevelFile& lv, const Gathered& g, Json& player) {
  if (!lv.all(Cell::FireflyTrigger).empty())
    player["children"] = Json::array(
        {{{"name", "Lamp"},
          {"layer", "Decoration"},
          {"components", Json::array({component("Light", {{"color", "#ffd890ff"}, {"range", 2.6}, {"intensity", 1.0}})})}}});
  if (!g.windA.empty() || !g.windB.empty())
    player["components"] = Json::array({component(
        "WindSwitchManager", {{"brickTypeA", g.windA}, {"brickTypeB", g.windB},
                              {"switchTypeA", g.switchA}, {"switchTypeB", g.switchB},
                              {"switchAOn", lv.windAOn}, {"switchBOn", lv.windBOn},
                              {"brickAOnTex", "wind_brick_a_on"}, {"brickAOffTex", "wind_brick_a_off"},
                              {"brickBOnTex", "wind_brick_b_on"}, {"brickBOffTex", "wind_brick_b_off"},
                              {"switchAOnTex", "wind_switch_a_on"}, {"switchAOffTex", "wind_switch_a_off"},
                              {"switchBOnTex", "wind_switch_b_on"}, {"switchBOffTex", "wind_switch_b_off"}})});
}

// The level root "Map": gravity, turning and what the header says about the level, with what
// the builder worked out for the screens over it (the hint band).
Json levelRoot(const LevelFile& lv, const Gathered& g, const HintBand& band, Json children) {
  return {{"prefab", "level_root"},
          {"components", Json::array({component("GravityCtrl", {{"levelRotationEnabled", lv.rotation}}),
                                      component("RotateCtrl", {{"ropeBrick", g.ropes}}),
                                      component("LevelInfo", {{"title", lv.title},
                                                              {"ambience", lv.ambience},
                                                              {"artScene", lv.artScene},
                                                              {"hintBandMin", {band.min.x, band.min.y}},
                                                              {"hintBandMax", {band.max.x, band.max.y}},
                                                              {"playReach", {playReach(lv).x, playReach(lv).y}}})})},
          {"children", std::move(children)}};
}

// Further map sections stand apart along x, each under a root of its own; the level root's
// MapManager lists them all, and the helper that teleporters move starts at the level root.
void addSections(const LevelFile& lv, std::vector<Json>& sections, Json& objects) {
  if (lv.sections.size() < 2) return;
  Json maps = Json::array();
  for (size_t section = 0; section < lv.sections.size(); ++section) {
    const std::string name = LevelFile::sectionName(static_cast<int>(section));
    maps.push_back({{"_map", name}, {"_gravity", 3}, {"_canRotate", lv.rotation}});
    if (section == 0) continue;
    const engine::Vec2 origin = LevelFile::sectionOrigin(static_cast<int>(section));
    objects.push_back({{"name", name}, {"position", vec3(origin.x, origin.y)}, {"children", std::move(sections[section])}});
  }
  objects[0]["components"].push_back(component("MapManager", {{"maps", maps}}));
  objects.push_back({{"name", "RotationHelper"}, {"tag", "RotationHelper"}});
}

// The tutorial: one inactive hint text per step in a screen layer of their own, in the hint
// band, shown by TutorLevel as the character reaches each step.
void addTutorial(const LevelFile& lv, const HintBand& band, Json& objects) {
  std::vector<StepLink> steps = lv.steps;
  std::sort(steps.begin(), steps.end(), [](const StepLink& a, const StepLink& b) { return a.step < b.step; });
  Json hints = Json::array(), tutors = Json::array();
  for (const StepLink& s : steps) {
    const std::string name = "Hint" + std::to_string(s.step);
    hints.push_back({{"name", name},
                     {"active", false},
                     {"components", Json::array({component("RectTransform", {{"anchorMin", {band.min.x, band.min.y}},
                                                                             {"anchorMax", {band.max.x, band.max.y}},
                                                                             {"sizeDelta", {-kHintInset, -kHintInset}}}),
                                                 // White with a dark outline: readable on the green hills and the pale sky.
                                                 component("Text", {{"fontSize", 28},
                                                                    {"alignment", "MiddleCenter"},
                                                                    {"color", "#ffffffff"},
                                                                    {"outline", "#1a2238e0"},
                                                                    {"outlineWidth", 2},
                                                                    {"raycastTarget", false}}),
                                                 component("Localization", {{"localTextID", s.hint}})})}});
    Json tutor = {{"tutorUI", "TutorHints/" + name}, {"tutorObj", mapPath(lv.find(Cell::TutorStep, s.step))}};
    if (s.star) tutor["star"] = mapPath(lv.find(Cell::Star, s.star));
    tutors.push_back(tutor);
  }
  objects.push_back({{"name", "TutorHints"},
                     // Scaled like the level's other screen layers, so a hint reads at the same size on a
                     // wide screen as on a tall one, and kept in the free band of the screen's shape.
                     {"components", Json::array({component("RectTransform"),
                                                 component("Canvas", {{"sortingOrder", 4}, {"screenMatchMode", "Expand"}}),
                                                 component("HintBandFit")})},
                     {"children", hints}});
  objects.push_back({{"prefab", "tutorial"}, {"components", Json::array({component("TutorLevel", {{"tutors", tutors}})})}});
}

}  // namespace

Json levelSceneJson(const LevelFile& lv) {
  // The objects under each section's root; section 0 is the level root "Map".
  std::vector<Json> sections(lv.sections.size(), Json::array());
  addBrickRuns(lv, sections);
  Gathered gathered;
  Json player = addElements(lv, sections, gathered);
  addLiftEnds(lv, sections);
  equipPlayer(lv, gathered, player);

  Json& children = sections.front();
  if (!lv.all(Cell::FireflyTrigger).empty()) children.push_back({{"prefab", "firefly_swarm"}, {"name", "Fireflies"}});
  const bool tutorial = !lv.steps.empty();
  if (tutorial) {
    const Placed* start = lv.all(Cell::PlayerStart).front();
    const engine::Vec2 at = lv.cellCentre(start->column, start->row);
    children.push_back({{"prefab", "tutor_start"}, {"name", "TutorStart"}, {"position", vec3(at.x, at.y)}});
  }
  children.push_back(player);

  const HintBand band = hintBand(lv);
  Json objects = Json::array({levelRoot(lv, gathered, band, std::move(children))});
  addSections(lv, sections, objects);
  for (const char* prefab : {"level_camera", "game_ui", "move_panels"}) objects.push_back({{"prefab", prefab}});
  if (tutorial) addTutorial(lv, band, objects);
  return {{"objects", objects}};
}

bool buildLevel(const LevelParse& parsed) {
  if (!parsed.ok()) {
    for (const LevelProblem& p : parsed.problems) engine::Log::error(p.text(parsed.level.file));
    return false;
  }
  // The play state of the level before (gravity, the character's flags, a teleport's flag, a
  // dead boss) must not carry into this one: each level starts as it does after a fresh start.
  resetLevelState();
  return engine::SceneFiles::loadJson(levelSceneJson(parsed.level), parsed.level.file);
}

bool loadLevelScene(const std::filesystem::path& file) { return buildLevel(loadLevelFile(file)); }

}  // namespace game
