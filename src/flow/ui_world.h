#pragma once
// The world selection of the menu scene (tagged "UIWorld"): six worlds side by side on a
// strip, one centred at a time, each with its picture, a lock when closed and, for the centred
// one, an information panel with its stars (" / 45") and deaths. A tap on a world or the
// "Horizontal" axis slides the strip to it; a tap on the centred world, or "Submit" on an
// open centred world, hands over to the level selection; the back button to the main menu.
//
// World i is open once GetCompleteLevel is at least 15 × i. The strip's anchored x that
// centres world i is (parent width) × 0.5 − (310 + 620 × i): the pictures stand 620 units
// apart, the first 310 units from the strip's left edge.
#include <array>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "levels/scene_layout.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class SaveData;

class UIWorld : public engine::Component {
public:
  /// One world of the strip (authored; `unlocked` is worked out at start).
  struct World {
    /// The picture; it has a child named "Lock" with the lock image.
    engine::ObjectRef worldImage;
    /// Text of the world's stars; its parent is the world's information panel.
    engine::ObjectRef star;
    /// Text of the world's deaths.
    engine::ObjectRef death;
    bool unlocked = false;
    void visitFields(engine::FieldVisitor& v);
  };

  static constexpr int kWorlds = layout::kWorldCount;
  /// Dead zone of the "Horizontal" axis.
  static constexpr float joystickMove = 0.05f;
  /// Distance between pictures on the strip, the first one's distance from its left edge, and
  /// the strip's anchored height.
  static constexpr float kSpacing = 620.0f;
  static constexpr float kFirstOffset = 310.0f;
  static constexpr float kStripY = 30.0f;
  /// Seconds of a move's slide and scaling; picture scales of other and centred worlds.
  static constexpr float kMoveTime = 0.5f;
  static constexpr float kSmallScale = 0.8f;

  float centerSpeed = 9;
  engine::ObjectRef _container;
  std::vector<float> _childrenPos;
  float _targetPos = 0;
  bool _centering = false;
  std::array<World, kWorlds> _worlds;
  std::array<std::string, kWorlds> worldNames = {"UI_LEVEL_TYPE1", "UI_LEVEL_TYPE2", "UI_LEVEL_TYPE3",
                                                 "UI_LEVEL_TYPE4", "UI_LEVEL_TYPE5", "UI_LEVEL_TYPE6"};
  /// The title; it carries a Localization.
  engine::Ref<engine::Text> title;
  bool showMenu = false;
  bool showLS = false;
  float showSpeed = 0;
  engine::Vec3 vec{0.0f};
  bool canMove = true;
  bool canSubmit = true;
  int previousID = 0;
  int worldSelected = 0;
  engine::Ref<SaveData> save;
  engine::Ref<engine::RectTransform> containerTransform;

  void visitFields(engine::FieldVisitor& v) override;

  /// A tap on world `index`: moves the strip to it, or opens the centred world's levels.
  void WorldButton(int index);
  /// Starts the move to `worldSelected`.
  void NeedScroll();
  void SetStars();
  void InitWorld();
  void ShowUIWorld();
  void BackButton();
  void ScrollWorld() {}

  /// What the axis does past its dead zone: one world to the right (`step` 1) or the left
  /// (-1), with the move sound; nothing at the ends of the strip. Returns whether it moved.
  bool StepWorld(int step);
  /// Moves the selection to world `index` (0 to 5) as the axis would, with the move sound;
  /// nothing for the world already selected or one off the strip.
  bool MoveToWorld(int index);
  /// What "Submit" does: opens the level selection of the centred world when it is open and no
  /// move waits to start. Returns whether it did.
  bool SubmitWorld();

protected:
  void awake() override;
  void start() override;
  void update() override;

private:
  void setTitle(int world);
  void showInfo(int world, bool shown);
};

}  // namespace game
