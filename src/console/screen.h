// The screen model: 80x25 cells of (CP437 byte, attribute), the cursor,
// CurrentAttribute and the rows that scrolled off the top (kept for the
// transcript). The procedures here are the DOS console's character rules;
// console.h wraps them for the one screen of the program.
#pragma once

#include <array>
#include <cstdint>

#include "console/cell.h"

namespace console {

// Scrolled-off rows kept for the transcript; older ones are dropped, so a
// long run cannot grow memory without limit.
constexpr int kHistoryRows = 1000;

using Row = std::array<Cell, kColumns>;
using Frame = std::array<Row, kRows>;

// The last kHistoryRows rows pushed, as a ring.
class RowHistory {
 public:
  void Clear() {
    first_ = 0;
    count_ = 0;
  }
  void Push(const Row& row) {
    if (count_ < kHistoryRows) {
      rows_[(first_ + count_) % kHistoryRows] = row;
      ++count_;
    } else {
      rows_[first_] = row;
      first_ = (first_ + 1) % kHistoryRows;
    }
  }
  int size() const { return count_; }
  // 0 is the oldest row kept.
  const Row& operator[](int i) const { return rows_[(first_ + i) % kHistoryRows]; }

 private:
  std::array<Row, kHistoryRows> rows_{};
  int first_ = 0;
  int count_ = 0;
};

struct Screen {
  Frame rows{};
  int cursor_column = 1;                     // 1-based
  int cursor_row = 1;                        // 1-based
  std::uint8_t attribute = kStartAttribute;  // CurrentAttribute
  RowHistory scrolled_off;
  // A cell, the cursor or the history changed since the last draw; cleared
  // by whoever draws the model.
  bool changed = false;
  // Anything at all was done to the model since it was reset.
  bool touched = false;
};

// Blank cells in attribute 07h, cursor at 1,1, no history, nothing changed.
void ResetScreen(Screen& screen);
// One character with the rules of the DOS console: CR, LF (scrolling on the
// bottom row), BS, BEL (no effect on the model; the caller beeps), and any
// other byte put at the cursor with an immediate wrap from column 80.
void PutCharOn(Screen& screen, std::uint8_t c);
// Moves the cursor to a 1-based column and row; outside the screen the
// cursor stays where it is.
void GotoXYOn(Screen& screen, int column, int row);
// Every cell becomes a space in CurrentAttribute; cursor to 1,1.
void ClearScreenOn(Screen& screen);
// Writes one cell directly, as video memory does: no cursor movement. Cells
// are numbered 0-1999 row by row; others are ignored.
void PokeCellOn(Screen& screen, int cell_index, Cell cell);

}  // namespace console
