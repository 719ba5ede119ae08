#pragma once
// Sprite-sheet animation of the character's picture: moves the main texture's window over a
// grid of frames. The shared status string (CharacterStatus::moveStatus) picks a row of the
// sheet and how many of its frames play; the idle row plays back and forth, the others loop.
// It steps on the frame counter and holds still whenever the time scale is not exactly 1.
#include <string>

#include "engine/anim/renderers.h"
#include "engine/core/world.h"

namespace game {

class AniPlay : public engine::Component {
public:
  int speed = 8;       // frame-counter steps per picture: it changes on multiples of this
  /// The most cells a sheet may have across or down.
  static constexpr int kMaxDivision = 4096;
  int divisionX = 8;   // columns of the sheet, 1 to kMaxDivision
  int divisionY = 8;   // rows of the sheet, 1 to kMaxDivision
  float offsetX = 0;   // 1 / divisionX: one cell's width in texture space
  float offsetY = 0;   // 1 / divisionY: one cell's height
  int timeOffset = 0;  // the column to show at the next step
  std::string moveStatus;  // the status shown now
  bool returned = false;   // the idle row is playing backwards
  int firstColumn = 0;     // the column where the frames of the status shown start

  void visitFields(engine::FieldVisitor& v) override;

  /// Shows row `lineNo` (1 = top) with `texNum` frames from column `first`: a new status
  /// restarts at its first frame at once; otherwise the picture steps when the frame counter is
  /// a multiple of `speed`.
  void ChangeTex(int lineNo, int texNum, int first = 0);

protected:
  void start() override;
  void update() override;

private:
  void show(int lineNo);
  engine::Ref<engine::MeshRenderer> renderer_;
};

}  // namespace game
