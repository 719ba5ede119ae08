#pragma once
// Shows and hides a panel: the UI group on the panel's own object. It receives the messages
// "Show" and "Hide", which every screen of the game is opened and closed with, and the death
// and exit code call Show directly.
#include <string_view>

#include "engine/core/world.h"

namespace game {

/// Plays `state` on the animator of the panel's child named "MainBackGround" (the background of
/// the in-level menu panels); nothing when there is no such child or animator.
void playMainBackground(engine::Object& panel, std::string_view state);

class ShowNHide : public engine::Component {
public:
  /// On this object's UI group: interactable on, blocks input on, then alpha 1. Nothing when
  /// the object has no UI group.
  void Show();
  /// On this object's UI group: alpha 0, then interactable off, blocks input off.
  void Hide();
};

}  // namespace game
