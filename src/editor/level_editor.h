#pragma once
// The level editor's screens, over the menu scene: the list of the player's own levels (new,
// open, duplicate, rename, delete with a confirmation, export and import) and the editing
// screen (the grid drawn with the game's pictures over the world's art, a palette of every cell
// kind, paint, rectangle fill, moving a selection, picking, undo and redo, the settings of the
// selected element and of the level, the checker's problems on their cells, Play and Prove).
//
// Everything works with the mouse or a finger, and with the keyboard or a gamepad: the menu
// focus walks the buttons; on the grid, Submit takes the cursor, which the arrows, the d-pad or
// the stick move, Submit places, and Cancel gives the focus back to the buttons. Keys on the
// grid: Delete erases, P picks the cell's kind, Ctrl+Z undoes and Ctrl+Y redoes everywhere.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/level_model.h"
#include "editor/level_store.h"
#include "editor/proof_service.h"
#include "engine/core/world.h"
#include "engine/ui/event_system.h"
#include "menus/menu_focus.h"

namespace engine {
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

namespace game {

struct KeptEdit;

/// The grid of the editing screen: it takes the pointer's strokes and, with the focus on it,
/// the cursor keys.
class EditorGrid : public engine::Component, public engine::PointerHandler, public Focusable {
public:
  void onPointerDown(const engine::PointerEvent& e) override;
  void onDrag(const engine::PointerEvent& e) override;
  void onPointerUp(const engine::PointerEvent& e) override;
  bool onSubmit() override;
  void onBlur() override;
};

class LevelEditor : public engine::Component {
public:
  /// Canvas order of the editor: over the menus, under the notice plate.
  static constexpr int kSortingOrder = 60;
  /// Level names shown at once in the list.
  static constexpr int kListRows = 8;
  /// The largest a grid cell is drawn, canvas units.
  static constexpr float kMaxCell = 64.0f;
  /// How long the edits must pause before the level is written (a stroke's end, Play, Prove,
  /// Back and closing the editor write it at once).
  static constexpr float kSaveDelay = 0.5f;

  enum class Tool { Paint, Fill, Move, Pick };
  /// What the next grid click does besides the tool: nothing, or choose a cell for the selected
  /// element (a teleporter's destination, a lift's floor switches, the star a tutorial step reveals).
  enum class Linking { None, Destination, Switches, Star };

  /// The editor of the world, made (in the scene in view) when there is none.
  static LevelEditor& ensureOne();
  /// Shows the list of levels; `from` (the main menu) fades out.
  void openList(engine::CanvasGroup* from);
  /// Opens the player's level `name` on the editing screen; false when it cannot be read.
  bool openLevel(const std::string& name);
  /// Opens the player's level `name` on the editing screen as `kept` left it (its undo history,
  /// section and verdict); false, with nothing opened, when the level's file no longer matches it.
  bool resumeLevel(const std::string& name, KeptEdit&& kept);

  // The list screen's buttons (rows select, Open opens the selected level).
  void Click_New();
  void Click_Open();
  void Click_Duplicate();
  void Click_Rename();
  void Click_Delete();
  void Click_DeleteConfirm();
  void Click_DeleteCancel();
  void Click_Export();
  void Click_Import();
  void Click_ListBack();
  /// Imports a level file as Import does, and says on the list what became of it.
  void importFile(const std::filesystem::path& file);
  void Click_Row(int row);
  void Click_Page(int delta);
  // The text entry of rename and of the level's title.
  void Click_TextOk();
  void Click_TextCancel();
  void typeText(const std::string& s);
  void eraseText();

  // The editing screen's buttons.
  void Click_EditBack();
  void Click_Undo();
  void Click_Redo();
  void Click_Play();
  /// Plays the level as Play does, with its kept solution driving the keys and the tilt.
  void Click_Watch();
  /// Whether Watch has a solution to play: one that proves the level as it is, or a kept one.
  bool canWatch() const { return watchable_; }
  void Click_Prove();
  void Click_ProveCancel();
  void Click_Tool(Tool tool);
  void Click_Brush(char symbol);
  void Click_Setting(int which);

  // The grid, in cells of the section shown.
  void gridPress(engine::Vec2 screen);
  void gridDrag(engine::Vec2 screen);
  void gridRelease();
  /// Applies the tool at a cell as a click there would (the cursor's Submit).
  void applyAt(CellRef cell);

  /// What the screens show, for tests and tools.
  const std::vector<std::string>& names() const { return names_; }
  const std::string& selectedName() const { return selectedName_; }
  const std::string& editedName() const { return editedName_; }
  const LevelModel* model() const { return model_ ? &*model_ : nullptr; }
  LevelStore& store() { return store_; }
  bool editing() const;
  bool listing() const;
  const std::string& status() const { return status_; }
  CellRef cursor() const { return cursor_; }
  void setCursor(CellRef c);
  /// Gives the keys to the grid's cursor (true) or back to the buttons' focus.
  void setCursorMode(bool on);
  bool cursorMode() const { return cursorMode_; }
  char brush() const { return brush_; }
  Tool tool() const { return tool_; }
  bool proving() const { return proof_ != nullptr; }
  /// Whether the proof under way has its outcome (the next frame shows it).
  bool proofEnded() const { return proof_ && proof_->ended(); }
  /// The verdict of the last proof of this edit ("" when none).
  const std::string& verdict() const { return verdict_; }
  bool proven() const { return proven_; }
  /// The player's text for each problem of the level, as shown (with its cell when it has one).
  const std::vector<std::pair<std::optional<CellRef>, std::string>>& problemTexts() const { return problemTexts_; }
  /// The player's text for a checker's problem message.
  static std::string problemText(const std::string& message);

protected:
  void update() override;
  void onDestroy() override;

private:
  void build();
  void buildList(engine::Object& root);
  void buildEdit(engine::Object& root);
  void buildTextEntry(engine::Object& root);
  void buildConfirm(engine::Object& root);
  void showScreen(engine::Object* screen);
  // Lays the editing screen out for a wide or a tall screen (`canvasHeight` in canvas units).
  void layoutEdit(bool tall, float canvasHeight);
  // Shows `model` (the player's level `name`) on the editing screen at its map section `section`.
  void showModel(const std::string& name, LevelModel model, int section);
  // Plays the edited level, with `watchScript` driving the input when it is not empty.
  void startPlay(std::string watchScript);
  void refreshList();
  void refreshTexts();
  void rebuildGrid();
  void refreshGrid();
  void refreshCell(CellRef c);
  void refreshSide();
  void refreshProblems();
  void afterEdit();
  bool save();
  void handleKeys();
  void stepProof();
  // Sets proven_ and watchable_ from the level's text and its kept solution.
  void refreshProven();
  std::optional<CellRef> cellAt(engine::Vec2 screen) const;
  void startTextEntry(int purpose, const std::string& initial);

  LevelStore store_{std::filesystem::path()};
  std::vector<std::string> names_;
  std::vector<std::string> importFiles_;  // the files offered by Import ("" entries: none)
  bool importing_ = false;
  int listFirst_ = 0;
  std::string selectedName_;

  std::optional<LevelModel> model_;
  std::string editedName_;
  int savedRevision_ = 0;
  float saveIn_ = 0;       // time left before the unsaved edits are written
  std::string solution_;  // the level's kept solution, as in its file
  int shownRevision_ = -1;
  int section_ = 0;
  Tool tool_ = Tool::Paint;
  char brush_ = '#';
  CellRef cursor_;
  bool cursorMode_ = false;
  bool enteredCursor_ = false;  // the Submit that gave the keys to the cursor places nothing
  int heldDx_ = 0, heldDy_ = 0;
  std::optional<CellRef> stroke_;     // where the pointer's stroke went last
  bool strokeOpen_ = false;          // a paint stroke's undo group is open
  std::optional<CellRef> moveFrom_;  // where a drag of the selection began
  bool moveDone_ = false;
  std::optional<CellRef> anchor_;     // the first corner of a fill or a selection
  std::optional<CellRef> selA_, selB_;  // the selection to move
  std::optional<CellRef> selected_;   // the element whose settings show
  Linking linking_ = Linking::None;
  int levelPage_ = 0;  // which half of the level's settings the side panel shows
  std::vector<std::pair<std::optional<CellRef>, std::string>> problemTexts_;
  std::string status_;
  // Whether the level has a solution that Watch plays (set with proven_).
  bool watchable_ = false;
  std::string verdict_;
  bool proven_ = false;
  std::unique_ptr<ProofJob> proof_;
  std::string proofText_;
  float repeatIn_ = 0;
  int textPurpose_ = 0;  // 1: rename, 2: title
  std::string text_;
  int shownLanguage_ = -1;

  engine::ObjectRef list_, edit_, textEntry_, confirm_;
  engine::ObjectRef listTitle_, listStatus_;
  std::vector<engine::ObjectRef> rows_;
  engine::ObjectRef gridArea_, gridCells_, cursorFrame_, selectionFrame_;
  std::vector<engine::ObjectRef> backgroundLayers_;
  std::vector<engine::ObjectRef> cells_;   // the section shown, row by row
  std::vector<int> cellLooks_;             // what each cell is drawn as (-1: not yet drawn)
  std::vector<engine::ObjectRef> marks_;   // problem marks, parallel to cells_
  std::vector<std::pair<char, engine::ObjectRef>> palette_;
  std::vector<std::pair<Tool, engine::ObjectRef>> tools_;
  std::vector<engine::ObjectRef> settings_;  // the side panel's setting buttons
  engine::ObjectRef nameText_, sideText_, problemsText_, statusText_, progress_, progressBar_, proveCancel_;
  engine::ObjectRef textField_, textPrompt_, confirmText_;
  engine::ObjectRef undoButton_, redoButton_, watchButton_;
  engine::Ref<engine::CanvasGroup> returnTo_;
  float cell_ = 32.0f;
  float gridRoomW_ = 900.0f, gridRoomH_ = 570.0f;  // the room the grid may take, canvas units
  bool tallLayout_ = false;
  float laidOutHeight_ = 0;  // the canvas height the editing screen was laid out for
  int gridW_ = 0, gridH_ = 0;
};

}  // namespace game
