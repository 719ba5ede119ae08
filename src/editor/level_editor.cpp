/*
 * Builds and runs the level list of the in-game editor, with its text entry and delete
 * confirmation, and drives the edit screen from its per-frame update. The panels hang under one
 * root object, and showScreen decides which are active. Button clicks change shared state such as
 * the selected name, the import flag and the status line, then call refreshList, which redraws the
 * rows from the store. The panels must be built before showScreen or refreshTexts can reach them.
 * Edits to the open level are written after a countdown, or at the latest when the editor is
 * destroyed.
 */
#include "editor/level_editor.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/notices.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_backend.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/device_services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "menus/button_base.h"
#include "menus/read_local_file.h"
#include "menus/ui_build.h"
#include "menus/ui_main.h"

namespace game {

namespace fs = std::filesystem;

namespace {

const engine::Color kScreenColor{0.055f, 0.078f, 0.14f, 1.0f};
const engine::Color kPlateColor{0.09f, 0.11f, 0.16f, 0.97f};
constexpr engine::Vec2 kCentre{0.5f, 0.5f};

// The folder that Export writes to and Import reads from, beside the player's levels.
fs::path exchangeFolder() { return engine::DataDir::path() / "shared"; }

// Makes a child that fills its parent: the anchors run from corner to corner and the size on top
// of them is zero, so it follows the parent through every resize.
engine::Object& panelObject(engine::Object& parent, const std::string& name, const engine::Color& color) {
  engine::Object& o = engine::world().createObject(name, &parent);
  rectOf(o, {0, 0}, {1, 1}, kCentre, {0, 0}, {0, 0});
  o.addComponent<engine::CanvasGroup>();
  // The screen's own plate takes every pointer, so nothing reaches the menu beneath.
  o.addComponent<engine::Image>()->color = color;
  return o;
}

// A dimmed panel over the screen named `name`, holding one plate of `size` at its centre; the
// plate is returned.
engine::Object& dimmedPlate(engine::Object& parent, const std::string& name, engine::Vec2 size, engine::ObjectRef& panel) {
  // The reference handed back through `panel` is the dimmed layer, not the plate, so switching
  // that one object hides both. Later lookups from it therefore need the path "Plate/...", as in
  // refreshTexts.
  engine::Object& dim = panelObject(parent, name, engine::Color{0, 0, 0, 0.6f});
  panel = dim;
  engine::Object& plate = engine::world().createObject("Plate", &dim);
  rectOf(plate, kCentre, kCentre, kCentre, size, {0, 0});
  plate.addComponent<engine::Image>()->color = kPlateColor;
  return plate;
}

// The keys that type a level's name or title: letters (capitals with Shift), digits and space.
struct TypedKey {
  engine::Key key;
  char lower, upper;
};
// Relies on the letter keys, and likewise the digit keys, having consecutive values in the Key
// enum: i = 2 gives the key two after A, paired with 'c' and 'C'. Digits and space carry the same
// character twice, so Shift leaves them unchanged.
std::vector<TypedKey> typedKeys() {
  std::vector<TypedKey> keys;
  for (int i = 0; i < 26; ++i)
    keys.push_back({static_cast<engine::Key>(static_cast<int>(engine::Key::A) + i), static_cast<char>('a' + i),
                    static_cast<char>('A' + i)});
  for (int i = 0; i < 10; ++i)
    keys.push_back({static_cast<engine::Key>(static_cast<int>(engine::Key::Num0) + i), static_cast<char>('0' + i),
                    static_cast<char>('0' + i)});
  keys.push_back({engine::Key::Space, ' ', ' '});
  return keys;
}

// The keys a gamepad's buttons are reported as, besides the arrows of its d-pad.
bool isPadKey(engine::Key key) { return key == engine::Key::Space || key == engine::Key::Q || key == engine::Key::E; }

// A click that calls `click` on the editor while it exists.
std::function<void()> clickOf(engine::Ref<LevelEditor> self, void (LevelEditor::*click)()) {
  // The lambda holds a Ref and tests it at the moment of the click, so a button that outlives the
  // editor does nothing.
  return [self, click] {
    if (self) (self.get()->*click)();
  };
}

// The two answers along the bottom of a plate: `yes` (named `yesName`) on the left, Cancel on
// the right, each button `size` large, `y` above the plate's bottom edge.
void answerButtons(engine::Object& plate, const char* yesName, std::function<void()> yes, std::function<void()> no,
                   engine::Vec2 size, float y) {
  // Half a button plus 20 on either side of the middle leaves 40 between the two: a width of 220
  // gives x = 130, so the centres lie 260 apart.
  const float x = size.x * 0.5f + 20.0f;
  makeButton(plate, yesName, "ui_button", {0.5f, 0}, size, {-x, y}, 26, std::move(yes));
  makeButton(plate, "Cancel", "ui_button_back", {0.5f, 0}, size, {x, y}, 26, std::move(no));
}

}  // namespace

// Returns the editor already in the world, or makes the root object with its canvas and builds
// every panel. The store is assigned before build() so that it is in place for whatever the panels
// read from it.
LevelEditor& LevelEditor::ensureOne() {
  engine::World& w = engine::world();
  if (LevelEditor* existing = w.findObjectOfType<LevelEditor>()) return *existing;
  engine::Object& root = w.createObject("Editor");
  root.addComponent<engine::RectTransform>();
  auto* canvas = root.addComponent<engine::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  canvas->screenMatchMode = engine::Canvas::ScreenMatchMode::Expand;
  auto* editor = root.addComponent<LevelEditor>();
  editor->store_ = LevelStore::inDataFolder();
  editor->build();
  return *editor;
}

// The four panels come first, because showScreen(nullptr) switches them all off and refreshTexts
// looks up their buttons by name. With the list hidden, refreshTexts skips refreshList, so the
// store's names are first read in openList.
void LevelEditor::build() {
  engine::Object& root = object();
  buildList(root);
  buildEdit(root);
  buildTextEntry(root);
  buildConfirm(root);
  showScreen(nullptr);
  refreshTexts();
}

// Lays out the list screen: level rows on the left, the paging buttons beside them, and the
// actions in a column on the right. The rows are a fixed pool of kListRows buttons that
// refreshList relabels for the page shown, so a row stands for a position on the page and not for
// a level.
void LevelEditor::buildList(engine::Object& root) {
  engine::World& w = engine::world();
  engine::Object& list = panelObject(root, "Levels", kScreenColor);
  list_ = list;
  engine::Object& title = w.createObject("Title", &list);
  rectOf(title, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {900, 80}, {0, -24});
  textOn(title, 48, engine::Text::Alignment::MiddleCenter);
  listTitle_ = title;

  engine::Ref<LevelEditor> self = this;
  rows_.clear();
  // Rows are 58 high at a step of 66, which leaves 8 between them; the third row (i = 2) sits at
  // -150 - 132 = -282. Each lambda copies its own i, which Click_Row adds to the first index of
  // the page.
  for (int i = 0; i < kListRows; ++i) {
    ButtonBase& row = makeButton(list, "Row" + std::to_string(i + 1), "ui_button_wide", {0.5f, 1}, {560, 58},
                                 {-150, -150 - 66.0f * i}, 26, [self, i] {
                                   if (self) self->Click_Row(i);
                                 });
    rows_.push_back(row.object());
  }
  makeButton(list, "PageUp", "ui_button_step", {0.5f, 1}, {64, 58}, {170, -150}, 26, [self] {
    if (self) self->Click_Page(-1);
  });
  makeButton(list, "PageDown", "ui_button_step", {0.5f, 1}, {64, 58}, {170, -150 - 66.0f * (kListRows - 1)}, 26, [self] {
    if (self) self->Click_Page(1);
  });
  setButtonLabel(list.findChild("PageUp"), "<");
  setButtonLabel(list.findChild("PageDown"), ">");

  struct Action {
    const char* name;
    void (LevelEditor::*click)();
  };
  // The names serve as lookup keys too: refreshList hides some of these buttons by name and
  // refreshTexts labels them by name, so a rename here has to be made there as well. Back must
  // stay at index 7, the one the loop below gives the back sprite.
  const Action actions[] = {{"New", &LevelEditor::Click_New},       {"Open", &LevelEditor::Click_Open},
                            {"Duplicate", &LevelEditor::Click_Duplicate}, {"Rename", &LevelEditor::Click_Rename},
                            {"Delete", &LevelEditor::Click_Delete}, {"Export", &LevelEditor::Click_Export},
                            {"Import", &LevelEditor::Click_Import}, {"Back", &LevelEditor::Click_ListBack}};
  int i = 0;
  for (const Action& a : actions) {
    auto click = a.click;
    makeButton(list, a.name, i == 7 ? "ui_button_back" : "ui_button", {0.5f, 1}, {300, 58},
               {400, -150 - 66.0f * i}, 26, [self, click] {
                 if (self) (self.get()->*click)();
               });
    ++i;
  }
  engine::Object& status = w.createObject("Status", &list);
  rectOf(status, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {1180, 70}, {0, 16});
  textOn(status, 22, engine::Text::Alignment::MiddleCenter);
  listStatus_ = status;

  auto* panel = list.addComponent<FocusPanel>();
  panel->first = list.findChild("New");
  panel->back = list.findChild("Back");
}

// Builds the one text entry shared by renaming a level and editing a title; startTextEntry sets
// which of the two it serves. Every on-screen key goes through typeText or eraseText, the same
// path the keyboard takes in update, so both obey the same length limit.
void LevelEditor::buildTextEntry(engine::Object& root) {
  engine::World& w = engine::world();
  engine::Object& plate = dimmedPlate(root, "TextEntry", {1000, 560}, textEntry_);
  engine::Object& prompt = w.createObject("Prompt", &plate);
  rectOf(prompt, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {900, 50}, {0, -16});
  textOn(prompt, 28, engine::Text::Alignment::MiddleCenter);
  textPrompt_ = prompt;
  engine::Object& field = w.createObject("Field", &plate);
  rectOf(field, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {900, 60}, {0, -72});
  field.addComponent<engine::Image>()->color = engine::Color{0.02f, 0.03f, 0.06f, 1.0f};
  engine::Object& value = w.createObject("Value", &field);
  rectOf(value, {0, 0}, {1, 1}, kCentre, {-24, 0}, {0, 0});
  textOn(value, 30, engine::Text::Alignment::MiddleLeft);
  textField_ = value;

  // The on-screen keys, for a finger or a pointer; the keyboard types as well.
  engine::Ref<LevelEditor> self = this;
  const std::string keys = "1234567890QWERTYUIOPASDFGHJKLZXCVBNM-_";
  // The row lengths must add up to the number of characters in `keys`, here 10 + 10 + 9 + 9 = 38,
  // because k runs on through the string from row to row.
  const int perRow[] = {10, 10, 9, 9};
  size_t k = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < perRow[r]; ++c, ++k) {
      const std::string ch(1, keys[k]);
      // Centres each row on the plate: ten keys run from -4.5 * 76 = -342 to 342, nine keys from
      // -304 to 304.
      const float x = (c - (perRow[r] - 1) * 0.5f) * 76.0f;
      makeButton(plate, "Key" + ch, "ui_button_key", {0.5f, 1}, {68, 54}, {x, -180 - 62.0f * r}, 26, [self, ch] {
        if (self) self->typeText(ch);
      });
      setButtonLabel(plate.findChild("Key" + ch), ch);
    }
  makeButton(plate, "Space", "ui_button_key", {0.5f, 1}, {300, 54}, {-120, -428}, 22, [self] {
    if (self) self->typeText(" ");
  });
  makeButton(plate, "Erase", "ui_button_key", {0.5f, 1}, {150, 54}, {140, -428}, 26, [self] {
    if (self) self->eraseText();
  });
  setButtonLabel(plate.findChild("Space"), "_____");
  setButtonLabel(plate.findChild("Erase"), "<-");
  answerButtons(plate, "OK", clickOf(self, &LevelEditor::Click_TextOk), clickOf(self, &LevelEditor::Click_TextCancel),
                {220, 56}, 40);
  auto* panel = plate.addComponent<FocusPanel>();
  panel->first = plate.findChild("KeyQ");
  // The gamepad's B erases, as on a console's on-screen keyboard (Cancel is a key of its own).
  panel->back = plate.findChild("Erase");
  plate.addComponent<engine::CanvasGroup>();
}

void LevelEditor::buildConfirm(engine::Object& root) {
  engine::World& w = engine::world();
  engine::Object& plate = dimmedPlate(root, "Confirm", {760, 260}, confirm_);
  plate.addComponent<engine::CanvasGroup>();
  engine::Object& text = w.createObject("Text", &plate);
  // Stretched across the plate's width less 48, so the text is 712 wide on the 760 plate.
  rectOf(text, {0, 1}, {1, 1}, {0.5f, 1}, {-48, 130}, {0, -16});
  textOn(text, 28, engine::Text::Alignment::MiddleCenter);
  confirmText_ = text;
  engine::Ref<LevelEditor> self = this;
  answerButtons(plate, "Delete", clickOf(self, &LevelEditor::Click_DeleteConfirm),
                clickOf(self, &LevelEditor::Click_DeleteCancel), {240, 60}, 36);
  auto* panel = plate.addComponent<FocusPanel>();
  // Focus starts on Cancel and the back button leads there too, so deleting takes a deliberate
  // move to the other button.
  panel->first = plate.findChild("Cancel");
  panel->back = plate.findChild("Cancel");
}

// Makes `screen` the visible one; null hides all four panels. An overlay leaves the list or edit
// screen beneath it as it was, and the caller names that screen again to close the overlay.
void LevelEditor::showScreen(engine::Object* screen) {
  // The text entry and the confirmation lie over the screen they were opened from.
  const bool overlay = screen && (screen == textEntry_.get() || screen == confirm_.get());
  for (const engine::ObjectRef& ref : {textEntry_, confirm_})
    if (engine::Object* o = ref.get()) o->setActive(o == screen);
  if (!overlay)
    for (const engine::ObjectRef& ref : {list_, edit_})
      if (engine::Object* o = ref.get()) o->setActive(o == screen);
  // Cursor mode belongs to the edit screen and ends on leaving it. An overlay keeps the flag, so
  // returning from the title entry resumes the mode.
  if (!overlay && screen != edit_.get()) cursorMode_ = false;
  // The text entry leaves the keyboard to its typing; the gamepad walks its on-screen keys.
  if (auto* focus = engine::world().findSystem<MenuFocus>()) {
    const bool entry = screen == textEntry_.get();
    // Cursor mode takes the menu focus away, except during text entry, where the gamepad needs it
    // to walk the keys.
    focus->suspended = !entry && cursorMode_;
    focus->padOnly = entry;
  }
}

// Looks at the panel's own flag, so this stays true while the text entry lies over the edit
// screen. That is why update returns before handleKeys during text entry.
bool LevelEditor::editing() const {
  const engine::Object* o = edit_.get();
  return o && o->activeSelf();
}

bool LevelEditor::listing() const {
  const engine::Object* o = list_.get();
  return o && o->activeSelf();
}

// Hides the panel it was opened from and remembers it, so that Click_ListBack can bring it back.
// Import mode and the old status are dropped, so the screen opens on the player's levels.
void LevelEditor::openList(engine::CanvasGroup* from) {
  returnTo_ = from;
  if (from) from->object().setActive(false);
  object().setActive(true);
  importing_ = false;
  status_.clear();
  showScreen(list_.get());
  refreshList();
}

// Rereads the names and redraws the current page, for the player's levels or, in import mode, for
// the files in the exchange folder. Call it after any change to the selection, the page, the mode
// or the status, since nothing else updates the rows.
void LevelEditor::refreshList() {
  if (importing_) {
    importFiles_.clear();
    // With the error code passed in, a folder that does not exist yields no entries instead of an
    // exception, and the list simply comes out empty.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(exchangeFolder(), ec))
      if (e.path().extension() == ".lvl") importFiles_.push_back(e.path().filename().string());
    std::sort(importFiles_.begin(), importFiles_.end());
  } else {
    names_ = store_.names();
    // A selection whose level is gone from the store is dropped, and the first name takes its
    // place. After this the selection is empty only when there are no levels.
    if (!selectedName_.empty() && std::find(names_.begin(), names_.end(), selectedName_) == names_.end())
      selectedName_.clear();
    if (selectedName_.empty() && !names_.empty()) selectedName_ = names_.front();
  }
  const std::vector<std::string>& shown = importing_ ? importFiles_ : names_;
  // Keeps the page start between 0 and the start of the last page, which lets Click_Page step
  // without checks. If a page held 8 rows, 20 names would give 19 / 8 * 8 = 16 as the last start,
  // and 16 names would give 8. An empty list gives 0.
  listFirst_ = std::clamp(listFirst_, 0, std::max(0, static_cast<int>(shown.size()) - 1) / kListRows * kListRows);
  for (int i = 0; i < kListRows; ++i) {
    engine::Object* row = rows_[static_cast<size_t>(i)].get();
    if (!row) continue;
    const int index = listFirst_ + i;
    const bool used = index < static_cast<int>(shown.size());
    row->setActive(used);
    if (!used) continue;
    const std::string& name = shown[static_cast<size_t>(index)];
    std::string label = name;
    // The mark needs both the level and its stored solution, so they are read on every refresh,
    // but only for rows in use on this page.
    if (!importing_ && isProven(store_.read(name).value_or(""), store_.solution(name)))
      label += "  (" + localText("UI_EDITOR_PROVEN") + ")";
    if (engine::Text* t = buttonLabel(*row)) t->text = label;
    if (auto* image = row->getComponent<engine::Image>())
      image->sprite = !importing_ && name == selectedName_ ? "ui_button_selected" : "ui_button_wide";
  }
  if (engine::Object* list = list_.get())
    for (const char* name : {"Open", "Duplicate", "Rename", "Delete", "Export"})
      if (engine::Object* b = list->findChild(name)) b->setActive(!importing_ && !selectedName_.empty());
  setText(listTitle_, localText(importing_ ? "UI_EDITOR_IMPORT" : "UI_EDITOR_LEVELS"));
  std::string status = status_;
  // A message left by the last action takes precedence; the hint about an empty list appears only
  // when there is none.
  if (status.empty() && shown.empty())
    status = importing_ ? engine::Notices::format(localText("UI_EDITOR_IMPORT_NONE"), {exchangeFolder().string()})
                        : localText("UI_EDITOR_NO_LEVELS");
  setText(listStatus_, status);
}

// In import mode a click imports the file at once; otherwise the first click selects. The index is
// checked against the list because a page can have fewer entries than rows.
void LevelEditor::Click_Row(int row) {
  const int index = listFirst_ + row;
  if (importing_) {
    if (index < static_cast<int>(importFiles_.size())) importFile(exchangeFolder() / importFiles_[static_cast<size_t>(index)]);
    return;
  }
  if (index >= static_cast<int>(names_.size())) return;
  const std::string& name = names_[static_cast<size_t>(index)];
  // A second click on the selected level opens it, as a double click would.
  if (name == selectedName_) {
    Click_Open();
    return;
  }
  selectedName_ = name;
  status_.clear();
  refreshList();
}

// Takes in one file and leaves import mode whether or not it succeeds. A success selects the new
// level; a refusal lists at most three of the problems, joined by "; ". The list is redrawn only
// while its panel is active.
void LevelEditor::importFile(const fs::path& file) {
  std::vector<std::string> problems;
  const std::optional<std::string> name = store_.importFrom(file, problems);
  importing_ = false;
  if (name) {
    selectedName_ = *name;
    status_ = engine::Notices::format(localText("UI_EDITOR_IMPORTED"), {*name});
  } else {
    std::string why;
    for (size_t i = 0; i < problems.size() && i < 3; ++i) why += (i ? "; " : "") + problems[i];
    status_ = engine::Notices::format(localText("UI_EDITOR_IMPORT_REFUSED"), {why});
  }
  if (listing()) refreshList();
}

void LevelEditor::Click_Page(int delta) {
  listFirst_ += delta * kListRows;
  refreshList();
}

// Creates a level, selects it and goes straight to editing it. Only a failure stays on the list,
// with the store's error as the status.
void LevelEditor::Click_New() {
  std::string error;
  if (std::optional<std::string> name = store_.create(&error)) {
    selectedName_ = *name;
    openLevel(*name);
    return;
  }
  status_ = error;
  refreshList();
}

void LevelEditor::Click_Open() {
  if (!selectedName_.empty()) openLevel(selectedName_);
}

void LevelEditor::Click_Duplicate() {
  if (selectedName_.empty()) return;
  // The copy's name: the first free "<name> 2", "<name> 3", ...
  for (int n = 2; n < 1000; ++n) {
    std::string to = selectedName_ + " " + std::to_string(n);
    // Shortens the original name so that the copy's stays within 40 characters: with n = 2 it
    // keeps 38 and adds " 2", with n = 10 it keeps 37 and adds " 10".
    if (to.size() > 40) to = selectedName_.substr(0, 40 - 1 - std::to_string(n).size()) + " " + std::to_string(n);
    if (store_.exists(to)) continue;
    std::string error;
    if (store_.duplicate(selectedName_, to, &error)) selectedName_ = to;
    // The search ends at the first free name even if the copying fails; the error then becomes the
    // status and the selection stays on the original.
    status_ = error;
    break;
  }
  refreshList();
}

void LevelEditor::Click_Rename() {
  if (!selectedName_.empty()) startTextEntry(1, selectedName_);
}

void LevelEditor::Click_Delete() {
  if (selectedName_.empty()) return;
  setText(confirmText_, engine::Notices::format(localText("UI_EDITOR_DELETE_CONFIRM"), {selectedName_}));
  showScreen(confirm_.get());
}

void LevelEditor::Click_DeleteConfirm() {
  std::string error;
  if (!store_.remove(selectedName_, &error)) status_ = error;
  else status_.clear();
  // With the selection cleared, refreshList picks the first remaining level.
  selectedName_.clear();
  showScreen(list_.get());
  refreshList();
}

void LevelEditor::Click_DeleteCancel() { showScreen(list_.get()); }

void LevelEditor::Click_Export() {
  if (selectedName_.empty()) return;
  std::string error;
  // Where the device hands files to the player itself (the browser's download), the level goes
  // that way as one file that carries its solution; elsewhere into the shared folder.
  const std::optional<std::string> text = store_.read(selectedName_, &error);
  const std::string download = selectedName_ + ".lvl";
  if (text && engine::DeviceServices::current().offerFile(download, withSolution(*text, store_.solution(selectedName_)))) {
    status_ = engine::Notices::format(localText("UI_EDITOR_DOWNLOADED"), {download});
    refreshList();
    return;
  }
  std::error_code ec;
  fs::create_directories(exchangeFolder(), ec);
  // The whole path, so that the player can find the file.
  const fs::path file = fs::absolute(exchangeFolder() / download, ec).lexically_normal();
  status_ = text && store_.exportTo(selectedName_, file, &error) ? engine::Notices::format(localText("UI_EDITOR_EXPORTED"), {file.string()})
                                                                  : error;
  refreshList();
}

void LevelEditor::Click_Import() {
  // The device's own file picker where it has one (the browser page's); the file comes back
  // through importFile.
  if (engine::DeviceServices::current().pickLevelFile()) {
    status_.clear();
    refreshList();
    return;
  }
  importing_ = true;
  // The page start is shared by both lists, so a page reached among the levels must not carry over
  // to the files.
  listFirst_ = 0;
  status_.clear();
  refreshList();
}

// Steps back one stage at a time: from the import files to the levels, and from the levels out of
// the editor.
void LevelEditor::Click_ListBack() {
  if (importing_) {
    importing_ = false;
    status_.clear();
    refreshList();
    return;
  }
  showScreen(nullptr);
  // Back from a level played from the editor, the fade panel shows the level selection beneath
  // the editor, as after any level; the main menu comes back alone.
  if (engine::Object* levels = engine::world().findWithTag("UILevelSelect")) levels->broadcastMessage("Hide");
  // Prefers the panel that openList was given; if that is null or gone, the object tagged UIMenu
  // is used. Its group is made opaque and able to take input again before it is shown.
  engine::CanvasGroup* menu = returnTo_.get();
  if (!menu)
    if (engine::Object* m = engine::world().findWithTag("UIMenu")) menu = m->getComponent<engine::CanvasGroup>();
  if (menu) {
    menu->alpha = 1.0f;
    menu->interactable = true;
    menu->blocksRaycasts = true;
    menu->object().setActive(true);
  }
}

// Purpose 1 renames the selected level; any other value edits the open level's title. Click_TextOk
// and Click_TextCancel read the stored purpose to know what to change and which screen to return
// to. The "|" is only drawn as a caret and never enters text_.
void LevelEditor::startTextEntry(int purpose, const std::string& initial) {
  textPurpose_ = purpose;
  text_ = initial;
  setText(textPrompt_, localText(purpose == 1 ? "UI_EDITOR_NAME_PROMPT" : "UI_EDITOR_TITLE_PROMPT"));
  setText(textField_, text_ + "|");
  showScreen(textEntry_.get());
}

void LevelEditor::typeText(const std::string& s) {
  // An addition that would pass 40 is refused whole. A longer initial text is kept as it is, but
  // takes nothing more until enough has been erased.
  if (text_.size() + s.size() > 40) return;
  text_ += s;
  setText(textField_, text_ + "|");
}

void LevelEditor::eraseText() {
  if (!text_.empty()) text_.pop_back();
  setText(textField_, text_ + "|");
}

void LevelEditor::Click_TextOk() {
  if (textPurpose_ == 1) {
    std::string error;
    // An unchanged name skips the checks, as it would otherwise clash with itself. An invalid or
    // taken name stops before rename is called, so `error` is still empty and the general message
    // is shown; a failed rename shows its own. Either way the entry stays open for another try.
    if (text_ != selectedName_ && (!LevelStore::validName(text_) || store_.exists(text_) ||
                                   !store_.rename(selectedName_, text_, &error))) {
      setText(textPrompt_, error.empty() ? localText("UI_EDITOR_NAME_TAKEN") : error);
      return;
    }
    // If the renamed level is also the one held for editing, its name must follow, because later
    // writes go to editedName_. The comparison has to come before selectedName_ is overwritten.
    if (editedName_ == selectedName_) editedName_ = text_;
    selectedName_ = text_;
    status_.clear();
    showScreen(list_.get());
    refreshList();
    return;
  }
  if (model_) {
    LevelHeader h = model_->header();
    h.title = text_;
    // Only a header the model accepts counts as an edit.
    if (model_->setHeader(h)) afterEdit();
  }
  showScreen(edit_.get());
}

void LevelEditor::Click_TextCancel() {
  showScreen(textPurpose_ == 1 ? list_.get() : edit_.get());
  if (textPurpose_ == 1) refreshList();
}

// Sets the labels again in the current language and records that language, which update compares
// each frame to notice a change.
void LevelEditor::refreshTexts() {
  shownLanguage_ = static_cast<int>(ReadLocalFile::_nowLocalType);
  if (engine::Object* list = list_.get()) {
    const std::pair<const char*, const char*> labels[] = {
        {"New", "UI_EDITOR_NEW"},       {"Open", "UI_EDITOR_OPEN"},     {"Duplicate", "UI_EDITOR_DUPLICATE"},
        {"Rename", "UI_EDITOR_RENAME"}, {"Delete", "UI_EDITOR_DELETE"}, {"Export", "UI_EDITOR_EXPORT"},
        {"Import", "UI_EDITOR_IMPORT"}, {"Back", "UI_MENU_BACK"}};
    for (const auto& [name, id] : labels) setButtonLabel(list->findChild(name), localText(id));
  }
  if (engine::Object* entry = textEntry_.get()) {
    setButtonLabel(entry->findChild("Plate/OK"), localText("UI_NOTICE_OK"));
    setButtonLabel(entry->findChild("Plate/Cancel"), localText("UI_MENU_CANCEL"));
  }
  if (engine::Object* confirm = confirm_.get()) {
    setButtonLabel(confirm->findChild("Plate/Delete"), localText("UI_EDITOR_DELETE"));
    setButtonLabel(confirm->findChild("Plate/Cancel"), localText("UI_MENU_CANCEL"));
  }
  if (listing()) refreshList();
  refreshSide();
}

// Runs the frame in a fixed order: language, proof, text entry, edit screen, saving. The proof
// advances whichever screen is open, while an open text entry ends the frame early, so the keys
// typed there do not reach the edit screen and the save countdown waits.
void LevelEditor::update() {
  if (static_cast<int>(ReadLocalFile::_nowLocalType) != shownLanguage_) refreshTexts();
  stepProof();
  engine::Object* entry = textEntry_.get();
  if (entry && entry->activeSelf()) {
    // The keyboard types while the text entry shows; Enter takes the text, Escape leaves. A
    // gamepad's buttons arrive as keys too (A as space, the shoulders as Q and E, Start as
    // escape): while one is held they type nothing, and Start takes the text, as on a console's
    // on-screen keyboard. The menu focus walks the on-screen keys with the d-pad or the stick,
    // A presses the focused key and B erases.
    const bool pad = engine::world().system<engine::InputSystem>().lastFrame().buttons[static_cast<size_t>(engine::InputButton::Remote)];
    const bool shift = engine::Input::getKey(engine::Key::LeftShift) || engine::Input::getKey(engine::Key::RightShift);
    for (const TypedKey& k : typedKeys())
      if (engine::Input::getKeyDown(k.key) && !(pad && isPadKey(k.key))) typeText(std::string(1, shift ? k.upper : k.lower));
    if (engine::Input::getKeyDown(engine::Key::Backspace)) eraseText();
    if (engine::Input::getKeyDown(engine::Key::Return) || engine::Input::getKeyDown(engine::Key::KeypadEnter)) Click_TextOk();
    else if (engine::Input::getKeyDown(engine::Key::Escape) && pad) Click_TextOk();
    else if (engine::Input::getKeyDown(engine::Key::Escape)) Click_TextCancel();
    return;
  }
  if (editing()) {
    // The screen's shape decides the layout: a tall one (a phone held upright) puts the grid
    // across the top and the panels below it.
    if (auto* rt = object().getComponent<engine::RectTransform>()) {
      const engine::Vec2 size = rt->rect().size;
      const bool tall = size.y > size.x;
      // A wide screen is laid out again only when the shape flips, a tall one also whenever its
      // height changes, since its layout is computed from that height. A height of zero is passed
      // over.
      if (size.y > 0 && (tall != tallLayout_ || (tall && size.y != laidOutHeight_))) {
        laidOutHeight_ = size.y;
        layoutEdit(tall, size.y);
      }
    }
    handleKeys();
  }
  // Differing revisions mean unsaved edits. The countdown stands still during an open stroke, so a
  // half-drawn one is not saved, and it uses unscaled time, so slowing or pausing the game does
  // not delay it.
  if (model_ && model_->revision() != savedRevision_ && !strokeOpen_) {
    saveIn_ -= engine::Time::unscaledDeltaTime();
    if (saveIn_ <= 0) save();
  }
}

void LevelEditor::onDestroy() {
  if (proof_) proof_->cancel();
  // Edits not yet written go to the file now (the screens are going away: no status to show).
  if (model_ && model_->revision() != savedRevision_) store_.write(editedName_, model_->text());
  // The focus system is shared with the other menus, so the flags showScreen set on it are
  // released here; otherwise it could stay suspended or limited to the gamepad after the editor is
  // gone.
  if (auto* focus = engine::world().findSystem<MenuFocus>()) {
    focus->suspended = false;
    focus->padOnly = false;
  }
}

}  // namespace game
