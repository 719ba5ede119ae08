#pragma once
// The level selection of the menu scene (tagged "UILevelSelect"): the fifteen levels of world
// `_worldNo` as buttons. A level is open when it comes no later than one level after the
// furthest completed one; an open level shows its number, its best stars and, until it is
// completed, a "new" mark. Pressing an open level starts the fade panel, which loads it; the
// back button hands over to the world selection.
#include <vector>

#include "engine/core/world.h"

namespace engine {
class Text;
}

namespace game {

class SaveData;

class UILevelSelect : public engine::Component {
public:
  /// The parts of one level button, children of the button found by these names.
  struct LevelButton {
    engine::ObjectRef l_No;        // "No": the level's number (a text)
    engine::ObjectRef l_Lock;      // "Lock"
    engine::ObjectRef l_New;       // "New"
    engine::ObjectRef l_StarBack;  // "StarBack"
    engine::ObjectRef l_Star1;     // "Star1"
    engine::ObjectRef l_Star2;     // "Star2"
    engine::ObjectRef l_Star3;     // "Star3"
    void visitFields(engine::FieldVisitor& v);
  };

  static constexpr int worldNumbers = 6;

  /// World shown (0 to 5) and level chosen by GoToLevel (1 to 15), read by the fade panel.
  static thread_local int _worldNo;
  static thread_local int _levelNo;

  /// The 15 level buttons in level order.
  std::vector<engine::ObjectRef> buttons;
  engine::Ref<engine::Text> title;
  std::vector<LevelButton> LB;
  /// GetCompleteLevel when the screen was created.
  int levelCompleted = 0;
  /// Open levels of the world shown; 0 or less when none is open.
  int unlocked = 0;
  bool showWorld = false;
  /// The cross-fade timer, seconds (authored).
  float showSpeed = 0;
  engine::Ref<SaveData> save;

  void visitFields(engine::FieldVisitor& v) override;

  /// Sets the class-level fields to their values at program start.
  static void resetClassState();
  /// Visits the class-level fields by name, for the program-state dump.
  static void visitClassState(engine::FieldVisitor& v);

  /// Finds the parts of every button into `LB`.
  void FormLevelButtonClass();
  /// Redraws the 15 buttons for `_worldNo` and puts the keyboard focus on the level played last
  /// when it is in this world, else on the first open level not completed yet.
  void SetLevelButton();
  /// Starts level `levelNo` (1 to 15) of the world shown, when any level of it is open.
  void GoToLevel(int levelNo);
  void ShowUILevelSelect();
  void BackButton();

protected:
  void awake() override;
  void start() override;
  void update() override;

private:
  void focusPlayedOrNew();
};

}  // namespace game
