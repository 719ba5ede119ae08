// The level editor's model: the input is a .lvl file. It is opened, must save back byte for byte,
// and after a few edits (a cell painted, a selection moved, a header value changed) the text it
// writes must read back as the same level; its problems are listed on the way.
#include <cstdlib>

#include "editor/level_model.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::bytes(data, size);
  game::LevelModel m = game::LevelModel::fromText(text);
  if (m.text() != text) std::abort();
  (void)m.problems();
  // Edits chosen by the input's length, so that each input tries other cells.
  const int w = m.width(0), h = m.height(0);
  if (w > 0 && h > 0) {
    const game::CellRef cell{0, static_cast<int>(size % static_cast<size_t>(w)), static_cast<int>((size / 7) % static_cast<size_t>(h))};
    m.paint(cell, size % 2 ? 'T' : 'L');
    m.moveSelection({0, 0, 0}, cell, 1, 0);
  }
  game::LevelHeader header = m.header();
  header.rotation = !header.rotation;
  m.setHeader(header);
  const std::string written = m.text();
  const game::LevelModel again = game::LevelModel::fromText(written);
  if (again.text() != written || again.header() != m.header() || again.state().sections != m.state().sections) std::abort();
  (void)again.problems();
  return 0;
}
