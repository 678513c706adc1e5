// The DOS console's character rules, shared by the 80x25 screen (which
// scrolls) and the page of the viewer (which grows instead), so the two can
// never lay out a text differently. A surface has cursor_column (1-based),
// attribute, CellAtCursor() and LineFeed().
#pragma once

#include <cstdint>

#include "console/cell.h"

namespace console {

// CR, LF, BS, BEL (no effect on the cells; the caller beeps or not), and
// any other byte put at the cursor with an immediate wrap from column 80.
template <class Surface>
void ApplyCharacterRule(Surface& surface, std::uint8_t c) {
  switch (c) {
    case 0x0D:
      surface.cursor_column = 1;
      return;
    case 0x0A:
      surface.LineFeed();
      return;
    case 0x08:
      if (surface.cursor_column > 1) --surface.cursor_column;
      return;
    case 0x07:
      return;
    default:
      break;
  }
  surface.CellAtCursor() = Cell{c, surface.attribute};
  // The DOS console wraps as soon as the last column is written.
  if (surface.cursor_column < kColumns) {
    ++surface.cursor_column;
  } else {
    surface.cursor_column = 1;
    surface.LineFeed();
  }
}

}  // namespace console
