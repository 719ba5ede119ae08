#pragma once
// Shows the player the notices that the program posts (engine::Notices): the front notice of the
// queue, in the player's language, on a plate at the top of the screen over every scene, until
// the player dismisses it with its OK button (pointer, Enter or Escape: the plate is a focus
// panel of its own). The next queued notice follows. The text is set again when the queue or
// the language changes, never every frame.
#include <cstdint>

#include "engine/core/world.h"
#include "menus/local.h"

namespace game {

class NoticeBanner : public engine::Component {
public:
  /// Canvas order of the banner: over the menus, the level's panels and the fade panel.
  static constexpr int kSortingOrder = 200;

  /// The one banner of the run, made (kept alive across scenes) when there is none.
  static NoticeBanner& ensureOne();

  /// The text shown now ("" while no notice is queued).
  const std::string& shownText() const { return shownText_; }
  /// Whether the plate is on screen.
  bool showing() const;
  /// The OK button: dismisses the notice shown.
  void Click_Dismiss();

protected:
  void update() override;

private:
  void refresh();

  engine::ObjectRef plate_;
  engine::ObjectRef message_;
  engine::ObjectRef okLabel_;
  uint64_t shownRevision_ = UINT64_MAX;
  Local shownLanguage_ = Local::English;
  std::string shownText_;
};

}  // namespace game
