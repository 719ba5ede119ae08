// The editing screen of the level editor: the grid, the palette, the tools, the side panel of
// settings, the checker's problems, Play and Prove.
#include <algorithm>
#include <cmath>

#include <pugixml.hpp>

#include "editor/level_editor.h"
#include "engine/content/resources.h"
#include "engine/content/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/notices.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/reflect/json_fields.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "flow/editor_play.h"
#include "levels/scene_layout.h"
#include "menus/button_base.h"
#include "menus/key_bindings.h"
#include "menus/read_local_file.h"
#include "menus/ui_build.h"

namespace game {

namespace {

constexpr engine::Vec2 kCentre{0.5f, 0.5f};
// The room the grid may take on the reference screen (1280 x 720): between the palette on the
// left, the side panel on the right, the top bar and the status line.
constexpr float kGridRoomWidth = 900.0f, kGridRoomHeight = 570.0f;
// On a tall screen the grid takes the width under the top bar, and the palette, the tools and
// the settings go below it: the grid's room there, and the height the panels below it need.
constexpr float kTallGridWidth = 1240.0f, kTopBar = 90.0f, kStatusBar = 64.0f, kPanelsBelow = 660.0f;
// Both pages of the level's settings fill all six buttons, and Click_Setting takes the last one
// (index 5) as the page switch, so changing this number also moves that switch.
constexpr int kSettingButtons = 6;
// rebuildGrid makes this many marks and refreshProblems reuses them. Further problems in the shown
// section get no mark, though their texts are still kept in problemTexts_.
constexpr int kMaxMarks = 32;
const engine::Color kEmptyCell{1.0f, 1.0f, 1.0f, 0.05f};
const engine::Color kSpanCell{1.0f, 0.85f, 0.3f, 0.22f};
const engine::Color kMarkColor{0.95f, 0.15f, 0.1f, 0.45f};
const engine::Color kCursorColor{1.0f, 0.85f, 0.3f, 0.45f};
const engine::Color kSelectionColor{0.3f, 0.6f, 1.0f, 0.3f};

// Every cell kind in the palette, in the legend's order ('.' erases).
constexpr char kPalette[] = {'.', '#', '=', '%', 'S', 'R', '^', 'X', '*', 'O', '@', 'B',
                             'W', 'w', 'L', '|', '_', 'T', 'D', 'F', 'M', 'P', '1', '"'};

// The picture a cell is drawn with: the one its element shows in the game at the level's start.
std::string spriteOf(char symbol, int world, char windGroup) {
  // The number is clamped so that a world outside 1 to 6 still names one of the six picture
  // folders: world 9 gives "world6/", world 0 gives "world1/".
  const std::string w = "world" + std::to_string(std::clamp(world, 1, 6)) + "/";
  switch (symbol) {
    case '#': return w + "brick";
    case 'R': return w + "rope_brick";
    case '=': return "ice";
    case '%': return "jelly";
    case 'S': return "sand_brick";
    case '^': return "spike";
    case 'X': return "sky_wall";
    case '*': return "star";
    case 'O': return "portal";
    case '@': return "ui_hero";
    case 'B': return "box";
    case 'W': return windGroup == 'B' ? "wind_brick_b_on" : "wind_brick_a_on";
    case 'w': return windGroup == 'B' ? "wind_switch_b_off" : "wind_switch_a_off";
    case 'L': return "lift_platform";
    case '_': return "lift_switch_off";
    case 'T': return "teleporter";
    case 'D': return "teleport_destination";
    case 'F': return "firefly_0";
    case 'M': return "boss";
    case 'P': return "boss_portal";
    case '"': return "grass";
    // All nine steps share one picture. '.' and '|' end up with an empty name, and refreshCell
    // shows those two by colour alone.
    default: return symbol >= '1' && symbol <= '9' ? "tutor_target" : "";
  }
}

// The verdict for a level finishable with `stars` of its stars (fewer than all: 0 to 2), in the
// grammatical number the count takes.
const char* verdictSomeStarsText(int stars) {
  return stars == 0 ? "UI_EDITOR_VERDICT_NO_STARS" : stars == 1 ? "UI_EDITOR_VERDICT_ONE" : "UI_EDITOR_VERDICT_SOME";
}

bool isStep(char symbol) { return symbol >= '1' && symbol <= '9'; }

// The kinds for which refreshSide and Click_Setting have a branch of their own. Any other cell
// leaves selected_ empty, and the panel then shows the settings of the level; a new kind with
// settings has to be added in all three places.
bool hasSettings(char symbol) { return symbol == 'W' || symbol == 'w' || symbol == 'L' || symbol == 'T' || isStep(symbol); }

// The hints a tutorial step can show: the localisation ids of the tutorial's texts.
const std::vector<std::string>& tutorHints() {
  // Filled on the first call and kept for the rest of the run. When the text file cannot be read
  // the list stays empty, so callers must check for that before indexing it or dividing by its
  // size.
  static const std::vector<std::string> hints = [] {
    std::vector<std::string> ids;
    if (const auto doc = ReadLocalFile::ReadAndLoadXml())
      for (const pugi::xml_node& text : doc->document_element().children()) {
        const std::string id = text.attribute("id").as_string();
        if (id.starts_with("TUTOR_")) ids.push_back(id);
      }
    return ids;
  }();
  return hints;
}

// The art scenes a level can show behind it instead of its world's (-1: the world's own).
constexpr int kArtChoices[] = {-1, 94, 95, 96, 97, 98};

std::string onOff(bool on) { return localText(on ? "UI_MENU_ON" : "UI_MENU_OFF"); }

// The colours of the seven background layers of an art scene, from its file.
std::vector<engine::Color> artColours(int artScene) {
  // The result has seven entries on every path, white where the file gives no colour, so callers
  // may index 0 to 6 without checking.
  std::vector<engine::Color> colours(7, engine::Color{1.0f});
  const int n = layout::kSceneCount;
  // Art scenes are numbered from kSceneCount - 6, which belongs to the file art_1; the scene after
  // it is art_2, and so on. A negative number stands for the first of them.
  const int art = artScene >= 0 ? artScene : n - 6;
  const auto file = engine::Resources::contentFile("scenes/art_" + std::to_string(art - (n - 6) + 1) + ".json");
  if (!file) return colours;
  engine::Json scene;
  std::string error;
  if (!engine::parseJsonText(engine::Resources::readFile(*file).value_or(""), scene, error)) return colours;
  // The tree is walked with a stack of pointers into `scene`, so layers are found at any depth
  // without recursion. `scene` must not be changed while the walk runs, or the pointers would
  // dangle.
  std::vector<const engine::Json*> stack{&scene};
  while (!stack.empty()) {
    const engine::Json* j = stack.back();
    stack.pop_back();
    if (j->is_object()) {
      const auto name = j->find("name");
      if (name != j->end() && name->is_string() && name->get<std::string>().starts_with("Layer"))
        if (const auto comps = j->find("components"); comps != j->end() && comps->is_array())
          for (const engine::Json& c : *comps)
            if (c.contains("color") && c["color"].is_string()) {
              // Skips the five letters of "Layer" and reads the number after them: "Layer3" gives
              // 3. A name without digits gives 0, and the range check below drops numbers that
              // have no entry in `colours`.
              const int k = std::atoi(name->get<std::string>().c_str() + 5);
              if (k >= 0 && k < 7) engine::parseHexColor(c["color"].get<std::string>(), colours[static_cast<size_t>(k)]);
            }
      for (const auto& [key, value] : j->items()) stack.push_back(&value);
    } else if (j->is_array()) {
      for (const engine::Json& value : *j) stack.push_back(&value);
    }
  }
  return colours;
}

}  // namespace

// ---- the grid's input ----

void EditorGrid::onPointerDown(const engine::PointerEvent& e) {
  // The grid component keeps no state of its own: it looks up the editor above it for each event
  // and passes on the screen position, which cellAt turns into a cell. Without an editor above it
  // the event is dropped.
  if (auto* editor = object().getComponentInParent<LevelEditor>()) editor->gridPress(e.position);
}

void EditorGrid::onDrag(const engine::PointerEvent& e) {
  if (auto* editor = object().getComponentInParent<LevelEditor>()) editor->gridDrag(e.position);
}

void EditorGrid::onPointerUp(const engine::PointerEvent&) {
  if (auto* editor = object().getComponentInParent<LevelEditor>()) editor->gridRelease();
}

// Submit on the focused grid hands the arrows over to the cell cursor. setCursorMode also sets
// enteredCursor_, so the press that enters this mode does not edit a cell in the same step.
bool EditorGrid::onSubmit() {
  if (auto* editor = object().getComponentInParent<LevelEditor>()) editor->setCursorMode(true);
  return true;
}

// Losing the focus does not end cursor mode; handleKeys does that on Cancel.
void EditorGrid::onBlur() {}

// ---- building the screen ----

void LevelEditor::buildEdit(engine::Object& root) {
  engine::World& w = engine::world();
  engine::Object& edit = w.createObject("Edit", &root);
  rectOf(edit, {0, 0}, {1, 1}, kCentre, {0, 0}, {0, 0});
  edit.addComponent<engine::CanvasGroup>();
  edit.addComponent<engine::Image>()->color = engine::Color{0.055f, 0.078f, 0.14f, 1.0f};
  edit_ = edit;
  // The callbacks hold this reference instead of a bare `this` and test it on each click, so a
  // button pressed after the editor is gone does nothing.
  engine::Ref<LevelEditor> self = this;
  // Turns a member function without arguments into a click callback. Buttons that need an argument
  // (a symbol, a tool, an index) write their own lambda further down.
  auto on = [self](void (LevelEditor::*click)()) {
    return [self, click] {
      if (self) (self.get()->*click)();
    };
  };

  // The top bar.
  makeButton(edit, "Back", "ui_button_back", {0, 1}, {140, 56}, {80, -38}, 24, on(&LevelEditor::Click_EditBack));
  engine::Object& name = w.createObject("Name", &edit);
  rectOf(name, {0, 1}, {0, 1}, {0, 0.5f}, {410, 56}, {165, -38});
  textOn(name, 26, engine::Text::Alignment::MiddleLeft);
  nameText_ = name;
  undoButton_ = makeButton(edit, "Undo", "ui_button", {1, 1}, {130, 56}, {-627, -38}, 21, on(&LevelEditor::Click_Undo)).object();
  redoButton_ = makeButton(edit, "Redo", "ui_button", {1, 1}, {130, 56}, {-494, -38}, 21, on(&LevelEditor::Click_Redo)).object();
  makeButton(edit, "Play", "ui_button", {1, 1}, {136, 56}, {-361, -38}, 22, on(&LevelEditor::Click_Play));
  watchButton_ = makeButton(edit, "Watch", "ui_button", {1, 1}, {136, 56}, {-225, -38}, 22, on(&LevelEditor::Click_Watch)).object();
  makeButton(edit, "Prove", "ui_button", {1, 1}, {136, 56}, {-86, -38}, 22, on(&LevelEditor::Click_Prove));

  // The palette: every cell kind, two columns down the left side.
  palette_.clear();
  int i = 0;
  for (char symbol : kPalette) {
    // Two columns, filled row by row: button 5 is in column 1 of row 2, at x = 32 + 52 = 84 and y
    // = -104 - 100 = -204. layoutEdit repeats these numbers for the wide layout, so the two must
    // be changed together.
    const float x = 32.0f + 52.0f * static_cast<float>(i % 2), y = -104.0f - 50.0f * static_cast<float>(i / 2);
    ButtonBase& b = makeButton(edit, std::string("Brush") + std::to_string(i), "ui_button_key", {0, 1}, {48, 46}, {x, y}, 18,
                               [self, symbol] {
                                 if (self) self->Click_Brush(symbol);
                               });
    engine::Object& icon = w.createObject("Icon", &b.object());
    rectOf(icon, {0, 0}, {1, 1}, kCentre, {-10, -10}, {0, 0});
    auto* image = icon.addComponent<engine::Image>();
    // The icon covers most of its button; if it took the pointer, it would stand between the
    // pointer and the button.
    image->raycastTarget = false;
    palette_.push_back({symbol, b.object()});
    ++i;
  }

  // The tools and the side panel of settings.
  tools_.clear();
  const std::pair<Tool, const char*> tools[] = {{Tool::Paint, "Paint"}, {Tool::Fill, "Fill"}, {Tool::Move, "Move"}, {Tool::Pick, "Pick"}};
  i = 0;
  for (const auto& [tool, toolName] : tools) {
    const Tool t = tool;
    // Two by two: the fourth tool (i = 3) is at x = -192 + 122 = -70 and y = -108 - 56 = -164.
    // These positions too are repeated in layoutEdit.
    ButtonBase& b = makeButton(edit, toolName, "ui_button", {1, 1}, {116, 50}, {-192.0f + 122.0f * (i % 2), -108.0f - 56.0f * (i / 2)},
                               18, [self, t] {
                                 if (self) self->Click_Tool(t);
                               });
    tools_.push_back({tool, b.object()});
    ++i;
  }
  engine::Object& side = w.createObject("Side", &edit);
  rectOf(side, {1, 1}, {1, 1}, kCentre, {240, 50}, {-131, -228});
  textOn(side, 20, engine::Text::Alignment::MiddleCenter);
  sideText_ = side;
  settings_.clear();
  // The buttons carry no meaning of their own. Each passes its index to Click_Setting, which reads
  // it by what is selected, and refreshSide writes the labels in that same order.
  for (i = 0; i < kSettingButtons; ++i)
    settings_.push_back(makeButton(edit, "Setting" + std::to_string(i + 1), "ui_button_option", {1, 1}, {240, 50},
                                   {-131, -282.0f - 56.0f * i}, 18, [self, i] {
                                     if (self) self->Click_Setting(i);
                                   })
                            .object());
  engine::Object& problems = w.createObject("Problems", &edit);
  rectOf(problems, {1, 0}, {1, 0}, {0.5f, 0}, {244, 96}, {-131, 12});
  textOn(problems, 15, engine::Text::Alignment::LowerLeft).color = engine::Color{1.0f, 0.7f, 0.6f, 1.0f};
  problemsText_ = problems;

  // The grid, over the world's art.
  engine::Object& area = w.createObject("Grid", &edit);
  rectOf(area, {0.5f, 0.5f}, {0.5f, 0.5f}, kCentre, {kGridRoomWidth, kGridRoomHeight}, {-70, -4});
  gridArea_ = area;
  backgroundLayers_.clear();
  // Made from the farthest layer to the nearest, so backgroundLayers_[0] is layer 6 and
  // backgroundLayers_[6] is layer 0. rebuildGrid relies on this reversed order when it hands out
  // the colours.
  for (int k = 6; k >= 0; --k) {
    engine::Object& layer = w.createObject("Layer" + std::to_string(k), &area);
    rectOf(layer, {0, 0}, {1, 1}, kCentre, {0, 0}, {0, 0});
    auto* image = layer.addComponent<engine::Image>();
    image->sprite = "background_" + std::to_string(k);
    // The farthest layer takes the pointer for the whole grid.
    image->raycastTarget = k == 6;
    backgroundLayers_.push_back(layer);
  }
  area.addComponent<EditorGrid>();
  engine::Object& cells = w.createObject("Cells", &area);
  rectOf(cells, kCentre, kCentre, kCentre, {kGridRoomWidth, kGridRoomHeight}, {0, 0});
  gridCells_ = cells;
  engine::Object& selection = w.createObject("Selection", &area);
  // The selection frame and the cursor are placed from the upper left corner of the whole grid
  // room, not of the cells. refreshGrid therefore adds the margin that is left when the cells do
  // not fill the room.
  rectOf(selection, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0});
  auto* selectionImage = selection.addComponent<engine::Image>();
  selectionImage->color = kSelectionColor;
  selectionImage->raycastTarget = false;
  selectionFrame_ = selection;
  engine::Object& cursor = w.createObject("Cursor", &area);
  rectOf(cursor, {0, 1}, {0, 1}, kCentre, {0, 0}, {0, 0});
  auto* cursorImage = cursor.addComponent<engine::Image>();
  cursorImage->color = kCursorColor;
  cursorImage->raycastTarget = false;
  cursorFrame_ = cursor;

  // The status line under the grid, with the proof's progress bar behind it.
  engine::Object& progress = w.createObject("Progress", &edit);
  rectOf(progress, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {kGridRoomWidth, 44}, {-70, 14});
  progress.addComponent<engine::Image>()->color = engine::Color{1, 1, 1, 0.08f};
  progress_ = progress;
  engine::Object& bar = w.createObject("Bar", &progress);
  // Stretched over its parent; refreshSide shows it only while a proof runs and sets its fill from
  // the proof's progress.
  rectOf(bar, {0, 0}, {1, 1}, kCentre, {0, 0}, {0, 0});
  auto* barImage = bar.addComponent<engine::Image>();
  barImage->color = engine::Color{0.35f, 0.75f, 0.45f, 0.6f};
  barImage->raycastTarget = false;
  progressBar_ = bar;
  engine::Object& status = w.createObject("Status", &edit);
  rectOf(status, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {kGridRoomWidth, 44}, {-70, 14});
  textOn(status, 19, engine::Text::Alignment::MiddleCenter);
  statusText_ = status;

  auto* panel = edit.addComponent<FocusPanel>();
  panel->first = area;
  // Looked up by its object name, as refreshSide does for "Back", "Play", "Watch" and "Prove" when
  // it writes their labels. Renaming one of these buttons means changing those lookups too.
  panel->back = edit.findChild("Back");
  // The positions given above are those of the wide layout, so the flag has to agree with them.
  tallLayout_ = false;
}

// Moves the objects that buildEdit made and creates no panel of its own, so it can run again
// whenever the shape of the screen changes. The size of a cell depends on the room set here, which
// is why an open level has its grid rebuilt at the end.
void LevelEditor::layoutEdit(bool tall, float canvasHeight) {
  engine::Object* edit = edit_.get();
  if (!edit) return;
  tallLayout_ = tall;
  // Wide: the palette down the left, the tools and settings down the right, the grid between.
  // Tall: the grid under the top bar across the screen, the status line under it, then the
  // palette in two rows on the left and the tools and settings on the right.
  gridRoomW_ = tall ? kTallGridWidth : kGridRoomWidth;
  // What is left of the height after the bars and panels, kept between 570 and 1240 * 0.8 = 992. A
  // canvas 1600 high leaves 1600 - 90 - 64 - 660 = 786; one of 1300 would leave 486 and gets 570;
  // one of 2000 would leave 1186 and gets 992.
  gridRoomH_ = tall ? std::clamp(canvasHeight - kTopBar - kStatusBar - kPanelsBelow, kGridRoomHeight, kTallGridWidth * 0.8f)
                    : kGridRoomHeight;
  // With a grid room 786 high the panels begin at 90 + 786 + 64 = 940.
  const float below = kTopBar + gridRoomH_ + kStatusBar;  // where the panels begin, from the top
  // Shifts the right-hand panels down by the grid and the status line, here -(940 - 90) = -850. It
  // is 0 in the wide layout, so the same expressions below serve both.
  const float dy = tall ? -(below - kTopBar) : 0.0f;
  for (size_t i = 0; i < palette_.size(); ++i)
    if (engine::Object* b = palette_[i].second.get()) {
      // The 24 palette entries make two rows of 12 on a tall screen and 12 rows of two on a wide
      // one.
      const int across = tall ? 12 : 2;
      const float x = 32.0f + 52.0f * static_cast<float>(static_cast<int>(i) % across);
      const float y = (tall ? -below - 14.0f : -104.0f) - 50.0f * static_cast<float>(static_cast<int>(i) / across);
      rectOf(*b, {0, 1}, {0, 1}, kCentre, {48, 46}, {x, y});
    }
  for (size_t i = 0; i < tools_.size(); ++i)
    if (engine::Object* b = tools_[i].second.get())
      rectOf(*b, {1, 1}, {1, 1}, kCentre, {116, 50},
             {-192.0f + 122.0f * static_cast<float>(i % 2), -108.0f - 56.0f * static_cast<float>(i / 2) + dy});
  if (engine::Object* side = sideText_.get()) rectOf(*side, {1, 1}, {1, 1}, kCentre, {240, 50}, {-131, -228 + dy});
  for (size_t i = 0; i < settings_.size(); ++i)
    if (engine::Object* b = settings_[i].get())
      rectOf(*b, {1, 1}, {1, 1}, kCentre, {240, 50}, {-131, -282.0f - 56.0f * static_cast<float>(i) + dy});
  if (engine::Object* area = gridArea_.get()) {
    // The rectangle is placed by its centre, hence half the height: for a room 786 high the centre
    // is at -90 - 393 = -483, which puts the upper edge right under the top bar.
    if (tall) rectOf(*area, {0.5f, 1}, {0.5f, 1}, kCentre, {gridRoomW_, gridRoomH_}, {0, -kTopBar - gridRoomH_ * 0.5f});
    else rectOf(*area, kCentre, kCentre, kCentre, {gridRoomW_, gridRoomH_}, {-70, -4});
  }
  // The progress bar and the status text get exactly the same rectangle, since the text is read on
  // top of the bar.
  for (const engine::ObjectRef& ref : {progress_, statusText_})
    if (engine::Object* o = ref.get()) {
      if (tall) rectOf(*o, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {gridRoomW_, 44}, {0, -kTopBar - gridRoomH_ - 10});
      else rectOf(*o, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {gridRoomW_, 44}, {-70, 14});
    }
  if (model_) rebuildGrid();
}

// ---- opening and saving ----

bool LevelEditor::openLevel(const std::string& name) {
  std::string error;
  // Only a failed read stops the opening. What is wrong in a level that was read is listed by
  // refreshProblems once the level is shown, so a broken level can be opened and mended.
  const std::optional<std::string> text = store_.read(name, &error);
  if (!text) {
    status_ = error;
    if (listing()) refreshList();
    return false;
  }
  showModel(name, LevelModel::fromText(*text), 0);
  return true;
}

// Takes up an edit kept across a play, with its undo history. It is refused when the stored file
// no longer holds exactly the kept text, because the history would then belong to another level
// text; the caller gets false and nothing has changed.
bool LevelEditor::resumeLevel(const std::string& name, KeptEdit&& kept) {
  const std::optional<std::string> text = store_.read(name);
  if (!text || *text != kept.model.text()) return false;
  showModel(name, std::move(kept.model), kept.section);
  // Must come after showModel, which clears the verdict. The side panel was drawn by then with an
  // empty one, so it is refreshed once more.
  verdict_ = std::move(kept.verdict);
  refreshSide();
  return true;
}

// Common entry for a freshly read level and a resumed one: it replaces the model and resets
// everything that refers to cells or to the previous level, then draws the screen.
void LevelEditor::showModel(const std::string& name, LevelModel model, int section) {
  object().setActive(true);
  model_ = std::move(model);
  editedName_ = selectedName_ = name;
  solution_ = store_.solution(name);
  // The model has just come from the stored text, so this revision counts as saved and save() has
  // nothing to write until an edit is made.
  savedRevision_ = model_->revision();
  // A value that differs from the model's revision makes the afterEdit call below take its full
  // path, with the problems and the proven mark worked out for the new level.
  shownRevision_ = -1;
  section_ = section;
  tool_ = Tool::Paint;
  anchor_.reset();
  selA_.reset();
  selB_.reset();
  selected_.reset();
  linking_ = Linking::None;
  levelPage_ = 0;
  verdict_.clear();
  status_.clear();
  cursor_ = {};
  showScreen(edit_.get());
  // The grid is built before afterEdit, which compares the model's size with gridW_ and gridH_ and
  // would otherwise measure against the previous level.
  rebuildGrid();
  afterEdit();
}

// True means that the stored file holds the current text, also when there was nothing to write.
// Play, Watch and Prove depend on that and stop on false.
bool LevelEditor::save() {
  if (!model_ || model_->revision() == savedRevision_) return true;
  std::string error;
  if (!store_.write(editedName_, model_->text(), &error)) {
    status_ = engine::Notices::format(localText("UI_EDITOR_SAVE_FAILED"), {error});
    refreshSide();
    return false;
  }
  // Set only after a successful write, so that a failed one is tried again by the next call.
  savedRevision_ = model_->revision();
  return true;
}

void LevelEditor::Click_EditBack() {
  // While a link is being chosen, Back only gives up the link; a second press leaves the level.
  if (linking_ != Linking::None) {
    linking_ = Linking::None;
    refreshSide();
    return;
  }
  if (proof_) Click_ProveCancel();
  // save() reads the model, so it has to run before the model is dropped.
  save();
  model_.reset();
  showScreen(list_.get());
  refreshList();
}

// ---- drawing the grid ----

void LevelEditor::rebuildGrid() {
  // Makes the cell objects anew for the shown section. It is needed when the size, the section,
  // the art or the room changes; for changed cells alone refreshGrid is enough and far cheaper.
  engine::Object* cells = gridCells_.get();
  if (!cells || !model_) return;
  engine::World& w = engine::world();
  for (engine::ObjectRef& c : cells_)
    if (engine::Object* o = c.get()) w.destroy(*o);
  for (engine::ObjectRef& m : marks_)
    if (engine::Object* o = m.get()) w.destroy(*o);
  cells_.clear();
  marks_.clear();
  cellLooks_.clear();
  // An undo or a removal may have taken away the section that was shown; the last one left is
  // shown then.
  section_ = std::clamp(section_, 0, model_->sectionCount() - 1);
  gridW_ = model_->width(section_);
  gridH_ = model_->height(section_);
  // The largest whole size at which all columns and rows fit. For 30 x 20 cells in a room of 900 x
  // 570 the limits are 30 and 28.5, so a cell is 28 unless kMaxCell is smaller. The max with 1
  // keeps an empty grid from dividing by zero.
  cell_ = std::floor(std::min({gridRoomW_ / std::max(gridW_, 1), gridRoomH_ / std::max(gridH_, 1), kMaxCell}));
  rectOf(*cells, kCentre, kCentre, kCentre, {cell_ * gridW_, cell_ * gridH_}, {0, 0});
  for (int r = 0; r < gridH_; ++r)
    for (int c = 0; c < gridW_; ++c) {
      engine::Object& o = w.createObject("Cell", cells);
      // Places the cell by its centre, from the upper left corner with y pointing up, hence the
      // minus: with cells of 28, column 2 of row 1 is at (70, -42).
      rectOf(o, {0, 1}, {0, 1}, kCentre, {cell_, cell_}, {(c + 0.5f) * cell_, -(r + 0.5f) * cell_});
      o.addComponent<engine::Image>()->raycastTarget = false;
      // The cells are stored row by row; refreshCell finds one at row * gridW_ + column and
      // depends on this order.
      cells_.push_back(o);
    }
  // No cell has the look -1 (a symbol, a group bit, quarter turns from 0 to 3 and a small world
  // number never set all bits), so the first refresh sets up each new cell.
  cellLooks_.assign(cells_.size(), -1);
  // The marks are children of the cells' object and were destroyed with the old grid. They stay
  // hidden until refreshProblems places them.
  for (int i = 0; i < kMaxMarks; ++i) {
    engine::Object& o = w.createObject("Problem", cells);
    rectOf(o, {0, 1}, {0, 1}, kCentre, {cell_, cell_}, {0, 0});
    auto* image = o.addComponent<engine::Image>();
    image->color = kMarkColor;
    image->raycastTarget = false;
    o.setActive(false);
    marks_.push_back(o);
  }
  const std::vector<engine::Color> colours = artColours(model_->header().artScene >= 0
                                                            ? model_->header().artScene
                                                            : layout::artSceneOfWorld(model_->header().world - 1, layout::kSceneCount));
  // The layers are stored farthest first, the colours by layer number: entry 0 is layer 6 and
  // takes colours[6].
  for (size_t k = 0; k < backgroundLayers_.size(); ++k)
    if (engine::Object* o = backgroundLayers_[k].get())
      if (auto* image = o->getComponent<engine::Image>()) image->color = colours[6 - k];
  refreshGrid();
}

void LevelEditor::refreshCell(CellRef c) {
  // Cells of other sections or outside the grid are ignored, so callers need not check; the index
  // below would otherwise reach a wrong cell or run past the array.
  if (!model_ || c.section != section_ || c.column < 0 || c.row < 0 || c.column >= gridW_ || c.row >= gridH_) return;
  const size_t index = static_cast<size_t>(c.row * gridW_ + c.column);
  const char symbol = model_->at(c);
  // Only a wind brick looks different by its settings, so they are fetched for no other kind.
  const ElementSettings s = symbol == 'W' ? model_->settings(c) : ElementSettings{};
  // A cell is set up again only when what it shows changed, so a painting frame touches the
  // cells it painted and no others.
  const int look = static_cast<unsigned char>(symbol) | (s.windGroup == 'B') << 8 | s.windTurns << 9 |
                   model_->header().world << 12;
  // `look` packs what the picture depends on: the symbol in bits 0 to 7, group B in bit 8, the
  // quarter turns from bit 9, the world from bit 12. 'W' (87) of group B, turned twice, in world 3
  // is 87 + 256 + 1024 + 12288 = 13655. Whatever else a cell may come to show has to go in here
  // too, or the cell keeps its old picture.
  if (index < cellLooks_.size() && cellLooks_[index] == look) return;
  engine::Object* o = cells_[index].get();
  auto* image = o ? o->getComponent<engine::Image>() : nullptr;
  if (!image) return;
  // Noted only once the image is found, so a cell that could not be set up is not taken for
  // finished.
  if (index < cellLooks_.size()) cellLooks_[index] = look;
  image->sprite = spriteOf(symbol, model_->header().world, s.windGroup);
  // Empty cells alternate between two faint whites by the parity of column plus row, which makes a
  // chequered grid; a lift's span has no picture and shows as a tint.
  image->color = symbol == '.' ? ((c.column + c.row) % 2 ? kEmptyCell : engine::Color{1, 1, 1, 0.02f})
                 : symbol == '|' ? kSpanCell
                                 : engine::Color{1.0f};
  // A quarter turn is 90 degrees, so three turns give 270. Other kinds are set back to 0 because
  // the object is reused: a brick painted over a turned wind brick would otherwise stay turned.
  o->transform.localRotation = engine::quatFromEuler({0, 0, symbol == 'W' ? 90.0f * s.windTurns : 0.0f});
}

void LevelEditor::refreshGrid() {
  if (!model_) return;
  // Going through all the cells is cheap because refreshCell returns early for those whose look is
  // unchanged.
  for (int r = 0; r < gridH_; ++r)
    for (int c = 0; c < gridW_; ++c) refreshCell({section_, c, r});
  // The cursor, and the selection or the rectangle being filled.
  if (engine::Object* cursor = cursorFrame_.get()) {
    // The margin is half of what the cells leave free. With 30 columns of 28 in a room of 900 it
    // is (900 - 840) / 2 = 30, so the centre of column 2 is at 70 + 30 = 100.
    rectOf(*cursor, {0, 1}, {0, 1}, kCentre, {cell_, cell_},
           {(cursor_.column + 0.5f) * cell_ + (gridRoomW_ - cell_ * gridW_) * 0.5f,
            -(cursor_.row + 0.5f) * cell_ - (gridRoomH_ - cell_ * gridH_) * 0.5f});
    cursor->setActive(cursorMode_);
  }
  if (engine::Object* sel = selectionFrame_.get()) {
    // Fill spans from its anchor to the cursor, Move from one chosen corner to the other. Without
    // both ends there is nothing to frame.
    std::optional<CellRef> a = tool_ == Tool::Fill ? anchor_ : selA_;
    std::optional<CellRef> b = tool_ == Tool::Fill ? (anchor_ ? std::optional<CellRef>(cursor_) : std::nullopt) : selB_;
    // Until the second corner is set, the frame follows the cursor.
    if (tool_ == Tool::Move && selA_ && !selB_) b = cursor_;
    const bool shown = a && b && (tool_ == Tool::Fill || tool_ == Tool::Move);
    sel->setActive(shown);
    if (shown) {
      // The corners may be given in any order and both belong to the selection: columns 5 and 2
      // give c0 = 2, c1 = 5 and a width of 5 - 2 + 1 = 4 cells.
      const int c0 = std::min(a->column, b->column), c1 = std::max(a->column, b->column);
      const int r0 = std::min(a->row, b->row), r1 = std::max(a->row, b->row);
      rectOf(*sel, {0, 1}, {0, 1}, {0, 1}, {(c1 - c0 + 1) * cell_, (r1 - r0 + 1) * cell_},
             {c0 * cell_ + (gridRoomW_ - cell_ * gridW_) * 0.5f, -r0 * cell_ - (gridRoomH_ - cell_ * gridH_) * 0.5f});
    }
  }
}

// Needs an open model; afterEdit has checked for one before it calls this. The texts are kept
// because refreshSide looks for the one at the cursor.
void LevelEditor::refreshProblems() {
  problemTexts_.clear();
  for (const ModelProblem& p : model_->problems()) problemTexts_.push_back({p.cell, problemText(p.message)});
  size_t mark = 0;
  std::string list;
  int listed = 0;
  for (const auto& [cell, text] : problemTexts_) {
    // A problem without a cell, or in another section, takes no mark but still counts for the
    // list.
    if (cell && cell->section == section_ && mark < marks_.size())
      if (engine::Object* o = marks_[mark++].get()) {
        rectOf(*o, {0, 1}, {0, 1}, kCentre, {cell_, cell_}, {(cell->column + 0.5f) * cell_, -(cell->row + 0.5f) * cell_});
        o->setActive(true);
      }
    // Only the first three problems are listed, which is what the small text field is used for;
    // the counter goes on for the rest.
    if (listed++ < 3) list += (list.empty() ? "" : "\n") + text;
  }
  // Marks left over from a longer list are hidden, or they would stay on cells that have been put
  // right.
  for (; mark < marks_.size(); ++mark)
    if (engine::Object* o = marks_[mark].get()) o->setActive(false);
  setText(problemsText_, list);
}

// To be called after anything that may have changed the model or the selection. The costly part
// runs only when the revision moved on; the grid and the panel are refreshed either way, since the
// cursor, the tool or a link can change without an edit.
void LevelEditor::afterEdit() {
  if (!model_) return;
  if (model_->revision() != shownRevision_) {
    shownRevision_ = model_->revision();
    // Grids that changed size (a moved section, an undone section) are drawn again whole.
    if (model_->sectionCount() <= section_ || model_->width(section_) != gridW_ || model_->height(section_) != gridH_)
      rebuildGrid();
    refreshProblems();
    // The file is written once the edits pause (or the stroke ends), not in every painting
    // frame: a safe write waits for the disk, which takes longer than a frame.
    saveIn_ = kSaveDelay;
    // Any edit can make the proof's mark stop matching, and an undo can make it match again, so it
    // is checked for each new revision.
    refreshProven();
  }
  refreshGrid();
  refreshSide();
}

// ---- the side panel ----

void LevelEditor::refreshSide() {
  // Writes the whole panel from the current state instead of tracking single changes, so it may be
  // called at any time. The labels must stay in the order of the indices that Click_Setting
  // expects.
  if (!model_) return;
  setText(nameText_, editedName_ + (proven_ ? "  (" + localText("UI_EDITOR_PROVEN") + ")" : ""));
  setButtonLabel(undoButton_, localText("UI_EDITOR_UNDO"));
  setButtonLabel(redoButton_, localText("UI_EDITOR_REDO"));
  if (engine::Object* edit = edit_.get()) {
    setButtonLabel(edit->findChild("Back"), localText("UI_MENU_BACK"));
    setButtonLabel(edit->findChild("Play"), localText("UI_EDITOR_PLAY"));
    setButtonLabel(edit->findChild("Watch"), localText("UI_EDITOR_WATCH"));
    // One button starts and cancels the proof; its label follows proof_, as Click_Prove does.
    setButtonLabel(edit->findChild("Prove"), localText(proof_ ? "UI_MENU_CANCEL" : "UI_EDITOR_PROVE"));
  }
  if (auto* b = undoButton_.get() ? undoButton_.get()->getComponent<ButtonBase>() : nullptr) b->interactable = model_->canUndo();
  if (auto* b = redoButton_.get() ? redoButton_.get()->getComponent<ButtonBase>() : nullptr) b->interactable = model_->canRedo();
  if (auto* b = watchButton_.get() ? watchButton_.get()->getComponent<ButtonBase>() : nullptr)
    b->interactable = watchable_ && !proof_ && solutionWatcher();
  const std::pair<Tool, const char*> toolTexts[] = {
      {Tool::Paint, "UI_EDITOR_PAINT"}, {Tool::Fill, "UI_EDITOR_FILL"}, {Tool::Move, "UI_EDITOR_MOVE"}, {Tool::Pick, "UI_EDITOR_PICK"}};
  for (const auto& [tool, ref] : tools_) {
    for (const auto& [t, id] : toolTexts)
      if (t == tool) setButtonLabel(ref, localText(id));
    if (engine::Object* o = ref.get())
      if (auto* image = o->getComponent<engine::Image>()) image->sprite = tool == tool_ ? "ui_button_selected" : "ui_button";
  }
  for (const auto& [symbol, ref] : palette_)
    if (engine::Object* o = ref.get()) {
      if (auto* image = o->getComponent<engine::Image>()) image->sprite = symbol == brush_ ? "ui_button_selected" : "ui_button_key";
      if (engine::Object* icon = o->findChild("Icon"))
        if (auto* image = icon->getComponent<engine::Image>()) {
          image->sprite = spriteOf(symbol, model_->header().world, 'A');
          // The erasing entry has no picture: its icon is made transparent and the button shows an
          // X instead.
          image->color = symbol == '.' ? engine::Color{0, 0, 0, 0} : symbol == '|' ? kSpanCell : engine::Color{1.0f};
        }
      if (engine::Text* label = buttonLabel(*o)) label->text = symbol == '.' ? "X" : "";
    }

  // What the setting buttons say, by what is selected.
  std::vector<std::string> labels;
  std::string heading;
  int disabled = -1;  // a setting button that does not apply now
  // Without a selection the symbol is '.', which matches none of the element branches and so leads
  // to the settings of the level.
  const char symbol = selected_ ? model_->at(*selected_) : '.';
  const LevelHeader& h = model_->header();
  if (linking_ != Linking::None) {
    heading = localText(linking_ == Linking::Destination ? "UI_EDITOR_PICK_DESTINATION"
                        : linking_ == Linking::Star      ? "UI_EDITOR_PICK_STAR"
                                                         : "UI_EDITOR_PICK_SWITCHES");
    // While a link is being chosen only this button is shown, and pressing it ends the choosing.
    labels = {localText("UI_NOTICE_OK")};
  } else if (isStep(symbol)) {
    const ElementSettings s = model_->settings(*selected_);
    const std::vector<std::string>& hints = tutorHints();
    const auto at = std::find(hints.begin(), hints.end(), s.hint);
    heading = localText("UI_EDITOR_ELEMENT");
    // Shows the place of the hint in the list, counted from 1: the fifth of twelve gives "5" and
    // "12". A hint that is not in the list shows as "-".
    labels = {engine::Notices::format(localText("UI_EDITOR_HINT"),
                                      {at == hints.end() ? "-" : std::to_string(at - hints.begin() + 1), std::to_string(hints.size())}),
              localText("UI_EDITOR_PICK_STAR")};
  } else if (symbol == 'W') {
    const ElementSettings s = model_->settings(*selected_);
    heading = localText("UI_EDITOR_ELEMENT");
    // The comparison serves as the index into windOn: 0 for group A, 1 for group B.
    labels = {engine::Notices::format(localText("UI_EDITOR_WIND_GROUP"), {std::string(1, s.windGroup)}),
              localText("UI_EDITOR_TURN"),
              engine::Notices::format(localText("UI_EDITOR_GROUP_START"),
                                      {std::string(1, s.windGroup), onOff(model_->state().windOn[s.windGroup == 'B'])})};
  } else if (symbol == 'w') {
    heading = localText("UI_EDITOR_ELEMENT");
    labels = {engine::Notices::format(localText("UI_EDITOR_GROUP_START"), {"A", onOff(model_->state().windOn[0])}),
              engine::Notices::format(localText("UI_EDITOR_GROUP_START"), {"B", onOff(model_->state().windOn[1])})};
  } else if (symbol == 'L') {
    heading = localText("UI_EDITOR_ELEMENT");
    labels = {localText("UI_EDITOR_PICK_SWITCHES")};
  } else if (symbol == 'T') {
    heading = localText("UI_EDITOR_ELEMENT");
    labels = {localText("UI_EDITOR_PICK_DESTINATION")};
  } else if (levelPage_ == 0) {
    heading = localText("UI_EDITOR_LEVEL");
    labels = {engine::Notices::format(localText("UI_EDITOR_WORLD"), {std::to_string(h.world)}),
              engine::Notices::format(localText("UI_EDITOR_LEVEL_NUMBER"), {std::to_string(h.level)}),
              engine::Notices::format(localText("UI_EDITOR_FLOATING"), {onOff(h.floating)}),
              engine::Notices::format(localText("UI_EDITOR_STILL"), {onOff(!h.rotation)}),
              localText("UI_EDITOR_TITLE"), "1/2  >"};
  } else {
    heading = localText("UI_EDITOR_LEVEL");
    const char* ambience = h.ambience.empty() ? "-" : h.ambience.c_str();
    // Numbers the art scenes from 1 for display: 94 is 94 - 94 + 1 = 1 and 96 is 3. A negative
    // value, the world's own art, shows as "-".
    const std::string art = h.artScene < 0 ? "-" : std::to_string(h.artScene - kArtChoices[1] + 1);
    labels = {engine::Notices::format(localText("UI_EDITOR_ART"), {art}),
              engine::Notices::format(localText("UI_EDITOR_AMBIENCE"), {ambience}),
              engine::Notices::format(localText("UI_EDITOR_SECTION"),
                                      {std::to_string(section_ + 1), std::to_string(model_->sectionCount())}),
              localText("UI_EDITOR_ADD_SECTION"), localText("UI_EDITOR_REMOVE_SECTION"), "2/2  >"};
    // The first section cannot be removed: the level starts in it.
    if (section_ == 0) disabled = 4;
  }
  setText(sideText_, heading);
  for (size_t i = 0; i < settings_.size(); ++i)
    if (engine::Object* o = settings_[i].get()) {
      o->setActive(i < labels.size());
      if (i < labels.size()) setButtonLabel(settings_[i], labels[i]);
      // Set on each refresh, so a button disabled on one page works again on the next. With
      // `disabled` at -1 no index matches and all of them are usable.
      if (auto* b = o->getComponent<ButtonBase>()) b->interactable = static_cast<int>(i) != disabled;
    }

  // The status line: the proof while it runs, else a problem at the cursor, else the verdict.
  std::string status = status_;
  if (proof_) {
    status = engine::Notices::format(localText("UI_EDITOR_PROVING"),
                                     {std::to_string(static_cast<int>(std::lround(proof_->progress() * 100)))});
  } else if (status.empty()) {
    // The loop does not stop at the first hit: when several problems lie on the cursor's cell, the
    // last one is shown.
    for (const auto& [cell, text] : problemTexts_)
      if (cursorMode_ && cell && *cell == cursor_) status = text;
    // A selected tutorial step says its hint as the player will read it.
    if (status.empty() && linking_ == Linking::None && isStep(symbol))
      if (const std::string hint = model_->settings(*selected_).hint; !hint.empty())
        status = KeyBindings::withKeyNames(localText(hint));
    if (status.empty()) status = verdict_;
    if (status.empty() && cursorMode_) status = localText("UI_EDITOR_GRID_HINT");
  }
  setText(statusText_, status);
  if (engine::Object* bar = progressBar_.get()) {
    bar->setActive(proof_ != nullptr);
    if (proof_)
      if (auto* image = bar->getComponent<engine::Image>()) image->fillAmount = static_cast<float>(proof_->progress());
  }
}

// What `which` means depends on the selected cell, or on the page of level settings when none is
// selected, and matches the labels that refreshSide wrote. Element settings go to the model at
// once; level settings are collected in a copy of the header and set together at the end.
void LevelEditor::Click_Setting(int which) {
  if (!model_) return;
  if (linking_ != Linking::None) {
    linking_ = Linking::None;
    afterEdit();
    return;
  }
  const char symbol = selected_ ? model_->at(*selected_) : '.';
  LevelHeader h = model_->header();
  const ElementSettings s = selected_ ? model_->settings(*selected_) : ElementSettings{};
  switch (symbol) {
    case 'W':
      if (which == 0) model_->setWind(*selected_, s.windGroup == 'A' ? 'B' : 'A', s.windTurns);
      // The turns go round: after 3 comes (3 + 1) % 4 = 0.
      if (which == 1) model_->setWind(*selected_, s.windGroup, (s.windTurns + 1) % 4);
      // Changes the start of the whole group, so the other wind bricks of that group are affected
      // too.
      if (which == 2) model_->setWindGroupStart(s.windGroup, !model_->state().windOn[s.windGroup == 'B']);
      break;
    case 'w':
      if (which <= 1) model_->setWindGroupStart(which == 0 ? 'A' : 'B', !model_->state().windOn[which]);
      break;
    case 'L':
      // Only opens the choice. The next cell that is pressed or submitted reaches applyAt, which
      // makes the link.
      linking_ = Linking::Switches;
      break;
    case 'T':
      linking_ = Linking::Destination;
      break;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      // The check for an empty list comes first because the step to the next hint takes a
      // remainder by the list's size.
      if (which == 0 && !tutorHints().empty()) {
        const std::vector<std::string>& hints = tutorHints();
        const auto at = std::find(hints.begin(), hints.end(), s.hint);
        // Goes to the next hint and from the last back to the first: at index 11 of 12 it is 12 %
        // 12 = 0. A hint that is not in the list is replaced by the first one.
        const size_t next = at == hints.end() ? 0 : static_cast<size_t>(at - hints.begin() + 1) % hints.size();
        model_->setStep(*selected_, hints[next], s.star);
      }
      if (which == 1) linking_ = Linking::Star;
      break;
    default: {
      static constexpr const char* kAmbiences[] = {"", "Forest", "rain", "lightling"};
      // The last button turns between the two halves of the level's settings.
      if (which == kSettingButtons - 1) {
        levelPage_ = 1 - levelPage_;
        break;
      }
      if (levelPage_ == 0) {
        // Counts from 1 and wraps: the last world gives a remainder of 0 and so becomes 1. The
        // level number works the same way.
        if (which == 0) h.world = h.world % layout::kWorldCount + 1;
        if (which == 1) h.level = h.level % layout::kLevelsPerWorld + 1;
        if (which == 2) h.floating = !h.floating;
        if (which == 3) h.rotation = !h.rotation;
        if (which == 4) {
          startTextEntry(2, h.title);
          // The title changes only when the text entry is done, so there is nothing to refresh
          // yet.
          return;
        }
      } else {
        if (which == 0) {
          const int* at = std::find(std::begin(kArtChoices), std::end(kArtChoices), h.artScene);
          // Steps to the next choice, 96 to 97 for example. The last one, and any scene not in the
          // list, goes back to -1, the world's own art.
          h.artScene = at == std::end(kArtChoices) || at + 1 == std::end(kArtChoices) ? kArtChoices[0] : at[1];
        }
        if (which == 1) {
          size_t i = 0;
          while (i < std::size(kAmbiences) && h.ambience != kAmbiences[i]) ++i;
          // From the last entry (index 3) it returns to index 0, no ambience. A name not in the
          // list leaves i at 4, and (4 + 1) % 4 = 1 chooses "Forest".
          h.ambience = kAmbiences[(i + 1) % std::size(kAmbiences)];
        }
        if (which == 2 || which == 3 || which == 4) {
          // Cycle through the sections, add one of the shown one's size after the last, or
          // remove the one shown (never the first); the grid shows the section concerned.
          if (which == 2) section_ = (section_ + 1) % model_->sectionCount();
          // The model may refuse a further section; the shown one then stays.
          if (which == 3 && model_->addSection(gridW_, gridH_)) section_ = model_->sectionCount() - 1;
          // After the last section is removed the one before it is shown: of three, removing
          // section 2 leaves two, and min(2, 1) is 1.
          if (which == 4 && model_->removeSection(section_)) section_ = std::min(section_, model_->sectionCount() - 1);
          // The selection, the corners and the anchor are cells of the section shown before and
          // would point at wrong cells in the new one.
          selected_.reset();
          selA_.reset(), selB_.reset();
          anchor_.reset();
          rebuildGrid();
          break;
        }
      }
      if (h != model_->header()) {
        // Compared before setHeader, which overwrites the old values. The colours of the
        // background are set only in rebuildGrid, hence the rebuild when the world or the art
        // changed.
        const bool artChanged = h.world != model_->header().world || h.artScene != model_->header().artScene;
        model_->setHeader(h);
        if (artChanged) rebuildGrid();
      }
    }
  }
  afterEdit();
}

// ---- editing ----

void LevelEditor::Click_Brush(char symbol) {
  brush_ = symbol;
  // Choosing a brush while Pick is on means to use it, so the tool changes to Paint; Fill stays
  // on, as it works with the brush too.
  if (tool_ == Tool::Pick) tool_ = Tool::Paint;
  refreshSide();
}

void LevelEditor::Click_Tool(Tool tool) {
  tool_ = tool;
  // A fill with only one corner set is dropped. The corners of a selection survive only when Move
  // is chosen again.
  anchor_.reset();
  if (tool != Tool::Move) selA_.reset(), selB_.reset();
  refreshGrid();
  refreshSide();
}

void LevelEditor::Click_Undo() {
  if (model_ && model_->undo()) afterEdit();
}

void LevelEditor::Click_Redo() {
  if (model_ && model_->redo()) afterEdit();
}

// The cell under a point of the screen, or nullopt outside the cells, which includes the margin
// around them within the grid room.
std::optional<CellRef> LevelEditor::cellAt(engine::Vec2 screen) const {
  engine::Object* cells = gridCells_.get();
  auto* rt = cells ? cells->getComponent<engine::RectTransform>() : nullptr;
  engine::Vec2 local;
  if (!rt || !rt->screenToLocal(screen, local)) return std::nullopt;
  const engine::Rect r = rt->rect();
  // floor is needed besides the cast: a point just left of the grid gives about -0.5, which a cast
  // alone would round to column 0.
  const int c = static_cast<int>(std::floor((local.x - r.min.x) / cell_));
  // Measured from the upper edge, because the local y points up while rows count down.
  const int row = static_cast<int>(std::floor((r.max().y - local.y) / cell_));
  if (c < 0 || row < 0 || c >= gridW_ || row >= gridH_) return std::nullopt;
  return CellRef{section_, c, row};
}

void LevelEditor::setCursor(CellRef c) {
  // Keeps the cursor inside the grid, so moving past an edge leaves it there. The max with 0 keeps
  // the upper limit from falling below the lower one when the grid is empty.
  cursor_ = {section_, std::clamp(c.column, 0, std::max(gridW_ - 1, 0)), std::clamp(c.row, 0, std::max(gridH_ - 1, 0))};
  refreshGrid();
  refreshSide();
}

void LevelEditor::setCursorMode(bool on) {
  cursorMode_ = on;
  enteredCursor_ = on;
  // The menu's own focus is suspended meanwhile, otherwise the arrows would move the cell cursor
  // and the focused button at once.
  if (auto* focus = engine::world().findSystem<MenuFocus>()) focus->suspended = on;
  refreshGrid();
  refreshSide();
}

// Begins a stroke, which gridDrag continues and gridRelease ends. stroke_ holds the last cell
// reached and doubles as the sign that a stroke is under way.
void LevelEditor::gridPress(engine::Vec2 screen) {
  const std::optional<CellRef> cell = cellAt(screen);
  if (!cell || !model_) return;
  cursor_ = *cell;
  stroke_ = cell;
  status_.clear();
  if (linking_ != Linking::None || tool_ == Tool::Pick) {
    applyAt(*cell);
    // Linking and picking are done with the press itself; without a stroke, the drag and the
    // release that follow do nothing.
    stroke_.reset();
    return;
  }
  switch (tool_) {
    case Tool::Paint:
      // Opens a group for the whole stroke; strokeOpen_ remembers that gridRelease has to close
      // it.
      model_->beginGroup();
      strokeOpen_ = true;
      applyAt(*cell);
      break;
    case Tool::Fill:
      anchor_ = cell;
      break;
    case Tool::Move:
      // A press inside a finished selection starts dragging it, with moveFrom_ as the cell it was
      // taken by. A press anywhere else starts a new selection at that cell.
      if (selA_ && selB_ && std::min(selA_->column, selB_->column) <= cell->column &&
          cell->column <= std::max(selA_->column, selB_->column) && std::min(selA_->row, selB_->row) <= cell->row &&
          cell->row <= std::max(selA_->row, selB_->row)) {
        moveFrom_ = cell;
      } else {
        selA_ = cell;
        selB_.reset();
        moveFrom_.reset();
      }
      break;
    case Tool::Pick: break;
  }
  refreshGrid();
}

void LevelEditor::gridDrag(engine::Vec2 screen) {
  const std::optional<CellRef> cell = cellAt(screen);
  // Outside the grid the stroke waits at its last cell inside, and a release out there uses that
  // cell.
  if (!cell || !stroke_ || !model_) return;
  cursor_ = *cell;
  if (tool_ == Tool::Paint && *cell != *stroke_) {
    // Cells between two frames' positions are painted too, so a fast stroke leaves no gaps.
    const int steps = std::max(std::abs(cell->column - stroke_->column), std::abs(cell->row - stroke_->row));
    // Starts at 1 because the stroke's cell is painted already. From (2, 5) to (6, 7) there are
    // four steps, and whole-number division gives (3, 5), (4, 6), (5, 6) and (6, 7).
    for (int i = 1; i <= steps; ++i)
      model_->paint({section_, stroke_->column + (cell->column - stroke_->column) * i / steps,
                     stroke_->row + (cell->row - stroke_->row) * i / steps},
                    brush_);
    afterEdit();
  }
  // Kept up to date for all tools, since Fill and Move take their end from it on release.
  stroke_ = cell;
  refreshGrid();
}

void LevelEditor::gridRelease() {
  if (!stroke_ || !model_) return;
  const CellRef at = *stroke_;
  stroke_.reset();
  switch (tool_) {
    case Tool::Paint:
      if (strokeOpen_) model_->endGroup();
      strokeOpen_ = false;
      break;
    case Tool::Fill:
      // The fill runs from the pressed cell to the last one reached; a press and release on one
      // cell fills just that cell.
      if (anchor_) model_->fillRect(*anchor_, at, brush_);
      anchor_.reset();
      break;
    case Tool::Move:
      // With moveFrom_ set the stroke dragged a selection; without it, the stroke marked one and
      // ends at its second corner.
      if (moveFrom_) {
        const int dc = at.column - moveFrom_->column, dr = at.row - moveFrom_->row;
        // A drag that returned to its start is no move. The corners follow only when the model
        // accepted the move, so the frame stays around the cells it holds.
        if ((dc || dr) && model_->moveSelection(*selA_, *selB_, dc, dr)) {
          selA_ = CellRef{section_, selA_->column + dc, selA_->row + dr};
          selB_ = CellRef{section_, selB_->column + dc, selB_->row + dr};
        }
        moveFrom_.reset();
      } else {
        selB_ = at;
      }
      break;
    case Tool::Pick: break;
  }
  afterEdit();
  save();
}

// Applies the tool, or an open link, to one cell. Submit comes here for all tools, the pointer
// only for painting, picking and linking. Links are handled first and return, so choosing a target
// never paints over it.
void LevelEditor::applyAt(CellRef cell) {
  if (!model_) return;
  cursor_ = cell;
  const char here = model_->at(cell);
  if (linking_ == Linking::Destination && selected_) {
    // The choice stays open until a destination is hit and the model takes it; a press on another
    // kind of cell changes nothing.
    if (here == 'D' && model_->setTeleporter(*selected_, cell)) linking_ = Linking::None;
    afterEdit();
    return;
  }
  if (linking_ == Linking::Star && selected_) {
    // A star chosen again is taken back: the step then reveals none.
    if (here == '*') {
      const ElementSettings s = model_->settings(*selected_);
      if (model_->setStep(*selected_, s.hint, s.star == cell ? std::nullopt : std::optional<CellRef>(cell))) linking_ = Linking::None;
    }
    afterEdit();
    return;
  }
  if (linking_ == Linking::Switches && selected_) {
    if (here == '_') {
      // A lift can have several switches: each press adds the switch or takes it out again, and
      // linking goes on until the player ends it.
      std::vector<CellRef> switches = model_->settings(*selected_).switches;
      const auto it = std::find(switches.begin(), switches.end(), cell);
      if (it != switches.end()) switches.erase(it);
      else switches.push_back(cell);
      model_->setLiftSwitches(*selected_, switches);
    }
    afterEdit();
    return;
  }
  switch (tool_) {
    case Tool::Pick:
      // The palette has only '1' for the tutorial steps, so picking a '3' also gives the brush
      // '1'. An empty cell leaves the brush as it is, so Pick never turns it into the eraser.
      if (here != '.') brush_ = here >= '1' && here <= '9' ? '1' : here;
      selected_ = hasSettings(here) ? std::optional<CellRef>(cell) : std::nullopt;
      tool_ = Tool::Paint;
      break;
    case Tool::Paint:
      if (here != brush_) model_->paint(cell, brush_);
      // Read again from the model, because the painting may have changed what the cell holds.
      selected_ = hasSettings(model_->at(cell)) ? std::optional<CellRef>(cell) : std::nullopt;
      break;
    case Tool::Fill:
      // From the keys: the first Submit sets a corner, the second fills up to it.
      if (!anchor_) anchor_ = cell;
      else {
        model_->fillRect(*anchor_, cell, brush_);
        anchor_.reset();
      }
      break;
    case Tool::Move:
      // From the keys: two corners make the selection, a third cell is where its corner goes.
      if (!selA_ || (selA_ && selB_ && moveDone_)) {
        selA_ = cell;
        selB_.reset();
        moveDone_ = false;
      } else if (!selB_) {
        selB_ = cell;
      } else {
        // The upper left corner of the selection, whichever corners were chosen, is what goes to
        // the given cell. Corners (5, 4) and (2, 7) give (2, 4), so the target (10, 4) moves the
        // selection by 8 columns and 0 rows.
        const CellRef from{section_, std::min(selA_->column, selB_->column), std::min(selA_->row, selB_->row)};
        const int dc = cell.column - from.column, dr = cell.row - from.row;
        if (model_->moveSelection(*selA_, *selB_, dc, dr)) {
          selA_ = CellRef{section_, selA_->column + dc, selA_->row + dr};
          selB_ = CellRef{section_, selB_->column + dc, selB_->row + dr};
        }
      }
      break;
  }
  afterEdit();
}

void LevelEditor::handleKeys() {
  using engine::Input::getKey;
  using engine::Input::getKeyDown;
  // Undo and redo work in both modes; everything after the check of cursorMode_ belongs to the
  // cell cursor.
  const bool ctrl = getKey(engine::Key::LeftCtrl) || getKey(engine::Key::RightCtrl);
  if (ctrl && getKeyDown(engine::Key::Z)) {
    const bool shift = getKey(engine::Key::LeftShift) || getKey(engine::Key::RightShift);
    shift ? Click_Redo() : Click_Undo();
  } else if (ctrl && getKeyDown(engine::Key::Y)) {
    Click_Redo();
  }
  if (!cursorMode_) return;
  // Read and cleared in one go, so only the first pass after entering cursor mode ignores Submit.
  // That press is the one that entered the mode.
  const bool entered = enteredCursor_;
  enteredCursor_ = false;
  if (engine::Input::getButtonDown(engine::InputButton::Cancel)) {
    // Cancel gives up an open link first and leaves cursor mode only when there is none.
    if (linking_ != Linking::None) {
      linking_ = Linking::None;
      afterEdit();
      return;
    }
    setCursorMode(false);
    return;
  }
  // Arrows, the d-pad or the stick move the cursor: once on a press, then repeated while held.
  const float hx = engine::Input::getAxisRaw(engine::InputAxis::Horizontal);
  const float vy = engine::Input::getAxisRaw(engine::InputAxis::Vertical);
  const int dx = hx > MenuFocus::kStickThreshold ? 1 : hx < -MenuFocus::kStickThreshold ? -1 : 0;
  // The sign is turned round against the horizontal axis: pushing up is positive on the axis but
  // leads to a smaller row.
  const int dy = vy > MenuFocus::kStickThreshold ? -1 : vy < -MenuFocus::kStickThreshold ? 1 : 0;
  if (dx || dy) {
    repeatIn_ -= engine::Time::unscaledDeltaTime();
    if (dx != heldDx_ || dy != heldDy_ || repeatIn_ <= 0) {
      // A new direction moves the cursor at once and waits the longer delay; holding it then
      // repeats at the shorter interval. Unscaled time keeps the repeat independent of the game's
      // time scale.
      repeatIn_ = dx != heldDx_ || dy != heldDy_ ? MenuFocus::kRepeatDelay : MenuFocus::kRepeatInterval;
      setCursor({section_, cursor_.column + dx, cursor_.row + dy});
    }
  }
  // Noted also when nothing is held, so that letting go and pressing the same direction again
  // counts as a new press and moves without waiting.
  heldDx_ = dx;
  heldDy_ = dy;
  if (!ctrl && !entered && engine::Input::getButtonDown(engine::InputButton::Submit)) applyAt(cursor_);
  if (getKeyDown(engine::Key::Delete) || getKeyDown(engine::Key::Backspace)) {
    if (model_ && model_->erase(cursor_)) afterEdit();
  }
  if (!ctrl && getKeyDown(engine::Key::P) && model_) {
    // Picks through applyAt by switching the tool for one call. applyAt leaves Paint behind, so
    // the former tool is put back, unless it was Pick itself, which ends in Paint as with the
    // pointer. The panel was drawn in between and needs another refresh.
    const Tool before = tool_;
    tool_ = Tool::Pick;
    applyAt(cursor_);
    tool_ = before == Tool::Pick ? Tool::Paint : before;
    refreshSide();
  }
}

// ---- play and proof ----

void LevelEditor::Click_Play() {
  // The play gets the path of the level's file, not the model, so the edits must be written first.
  if (!model_ || !save()) return;
  if (!model_->problems().empty()) {
    status_ = localText("UI_EDITOR_FIX_FIRST");
    refreshSide();
    return;
  }
  if (proof_) Click_ProveCancel();
  startPlay("");
}

void LevelEditor::Click_Watch() {
  if (!model_ || !watchable_ || !solutionWatcher() || !save()) return;
  if (proof_) Click_ProveCancel();
  std::string problem;
  const std::optional<std::string> script = solutionWatcher().script(model_->text(), solution_, &problem);
  if (!script) {
    // A kept solution that no longer finishes the level (an imported one, say) is not played.
    engine::Log::warning("the solution of " + editedName_ + " cannot be watched: " + problem);
    status_ = localText("UI_EDITOR_WATCH_FAILED");
    // Turns the button off until refreshProven next decides whether the solution may be watched.
    watchable_ = false;
    refreshSide();
    return;
  }
  startPlay(*script);
}

// Starts the level's file in the game; an empty script means that the player plays, otherwise the
// script is watched.
void LevelEditor::startPlay(std::string watchScript) {
  if (!EditorPlay::start(editedName_, store_.folder() / (editedName_ + ".lvl"), std::move(watchScript))) return;
  // The play keeps the edit, so that its undo history is there when the editor comes back.
  if (EditorPlay* play = EditorPlay::active()) play->kept = KeptEdit{*model_, section_, verdict_};
}

void LevelEditor::refreshProven() {
  if (!model_) return;
  const std::string& solution = solution_;
  // Compared with the current text of the model, not with the file, so the mark also follows edits
  // that are not saved yet.
  proven_ = isProven(model_->text(), solution);
  // A kept solution without the mark (one that came with an imported file) may be watched too;
  // one whose mark no longer matches belongs to an earlier version of the level.
  watchable_ = proven_ || (!solution.empty() && !solution.starts_with("# proven "));
}

void LevelEditor::Click_Prove() {
  if (proof_) {
    Click_ProveCancel();
    return;
  }
  if (!model_ || !save()) return;
  status_.clear();
  if (!model_->problems().empty()) {
    status_ = localText("UI_EDITOR_FIX_FIRST");
  } else if (!proofStarter()) {
    status_ = localText("UI_EDITOR_NO_PROVER");
  } else {
    // The proof is made for this copy. Editing may go on while it runs, and stepProof needs the
    // text that was really proved.
    proofText_ = model_->text();
    proof_ = proofStarter()(proofText_);
    // The starter can come back without a proof, which is reported like a missing prover.
    if (!proof_) status_ = localText("UI_EDITOR_NO_PROVER");
  }
  verdict_.clear();
  refreshSide();
}

void LevelEditor::Click_ProveCancel() {
  // Only asks the proof to stop. proof_ stays set until stepProof receives its outcome, so the
  // panel goes on showing it as running until then.
  if (proof_) proof_->cancel();
}

// Polls the running proof; meant to be called again and again, and does nothing when none runs.
// Until there is an outcome it only updates the progress, and that only while the editing screen
// is shown.
void LevelEditor::stepProof() {
  if (!proof_) return;
  const std::optional<ProofOutcome> outcome = proof_->outcome();
  if (!outcome) {
    if (editing()) refreshSide();
    return;
  }
  // Dropped before the panel is refreshed below, because the status line shows the progress
  // instead of the verdict as long as proof_ is set. The outcome is a local value and stays
  // usable.
  proof_.reset();
  switch (outcome->verdict) {
    case ProofOutcome::Verdict::AllStars: verdict_ = localText("UI_EDITOR_VERDICT_ALL"); break;
    case ProofOutcome::Verdict::SomeStars:
      verdict_ = engine::Notices::format(localText(verdictSomeStarsText(outcome->stars)), {std::to_string(outcome->stars)});
      break;
    case ProofOutcome::Verdict::NotFinishable: verdict_ = localText("UI_EDITOR_VERDICT_NONE"); break;
    case ProofOutcome::Verdict::Cancelled: verdict_ = localText("UI_EDITOR_VERDICT_CANCELLED"); break;
    case ProofOutcome::Verdict::NotBuilt: verdict_ = localText("UI_EDITOR_VERDICT_NOT_BUILT"); break;
  }
  // The solution's figures as hints: the search is breadth first, so its moves are the fewest
  // that finish the level; its turns are the quarter turns that the route needs.
  if (!outcome->steps.empty()) {
    int moves = 0, turns = 0;
    size_t at = 0;
    while (at < outcome->steps.size()) {
      size_t end = outcome->steps.find('\n', at);
      // The last line may lack its '\n'; it then ends with the text, and `at` lands one past the
      // end, which stops the loop.
      if (end == std::string::npos) end = outcome->steps.size();
      const std::string line = trimmed(std::string_view(outcome->steps).substr(at, end - at));
      at = end + 1;
      // Blank lines, comments and the waiting steps are not moves. A "tilt" line counts as a move
      // and a turn, so two tilts, a "settle" and one other command make 3 moves and 2 turns.
      if (line.empty() || line[0] == '#' || line.starts_with("settle") || line.starts_with("wait")) continue;
      ++moves;
      if (line.starts_with("tilt")) ++turns;
    }
    verdict_ += "   " + engine::Notices::format(localText("UI_EDITOR_SOLUTION_FIGURES"), {std::to_string(moves), std::to_string(turns)});
  }
  // A solution that takes every star proves the level it was found for; the level may have been
  // edited meanwhile, and then the mark does not hold for it.
  if (outcome->verdict == ProofOutcome::Verdict::AllStars && !outcome->steps.empty()) {
    std::string error;
    // Stored with the text the proof was started on, not the present one, so a level edited
    // meanwhile is not marked as proven by it.
    if (!store_.writeSolution(editedName_, provenSolution(proofText_, outcome->steps), &error)) status_ = error;
    solution_ = store_.solution(editedName_);
  }
  // Comes after solution_ is read again, since it judges that text against the model.
  refreshProven();
  refreshSide();
}

// ---- the checker's problems in the player's language ----

std::string LevelEditor::problemText(const std::string& message) {
  // The checker's messages begin with what is wrong; the rest names lines and numbers that the
  // cell mark shows already.
  static constexpr std::pair<const char*, const char*> kTexts[] = {
      {"a second player start", "UI_EDITOR_PROBLEM_SECOND_START"},
      {"no player start", "UI_EDITOR_PROBLEM_NO_START"},
      {"the player start must lie in the first", "UI_EDITOR_PROBLEM_START_SECTION"},
      {"no exit portal", "UI_EDITOR_PROBLEM_NO_PORTAL"},
      {"a fourth star", "UI_EDITOR_PROBLEM_FOURTH_STAR"},
      {"a boss portal ('P') but no boss", "UI_EDITOR_PROBLEM_BOSS_PAIR"},
      {"a boss ('M') but no boss portal", "UI_EDITOR_PROBLEM_BOSS_PAIR"},
      {"unknown grid character", "UI_EDITOR_PROBLEM_UNKNOWN_CELL"},
  };
  static constexpr std::pair<const char*, const char*> kContains[] = {
      {"has no destination", "UI_EDITOR_PROBLEM_NO_DESTINATION"},
      {"which the grid has not ('D')", "UI_EDITOR_PROBLEM_NO_DESTINATION"},
      {"has no teleport destination", "UI_EDITOR_PROBLEM_SECTION_UNREACHED"},
      {"has no span", "UI_EDITOR_PROBLEM_LIFT_SPAN"},
      {"has no hint", "UI_EDITOR_PROBLEM_STEP_HINT"},
      {"the play area reaches", "UI_EDITOR_PROBLEM_TOO_LARGE"},
      {"at most 64 columns", "UI_EDITOR_PROBLEM_TOO_LARGE"},
  };
  // The beginnings are tried before the parts found anywhere, and within each table the first
  // match decides, so a more special phrase has to stand before a more general one.
  for (const auto& [start, id] : kTexts)
    if (message.starts_with(start)) return localText(id);
  for (const auto& [part, id] : kContains)
    if (message.find(part) != std::string::npos) return localText(id);
  // A message that neither table knows is shown as the checker wrote it, so a new kind of problem
  // is still visible, only not translated.
  return message;
}

}  // namespace game
