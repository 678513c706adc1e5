// The screen model: 80x25 cells of (CP437 byte, attribute), the cursor and
// the rows that scrolled off the top (kept for the transcript).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace console {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using Row = std::array<Cell, kColumns>;

struct Screen {
  std::array<Row, kRows> rows{};
  int cursor_column = 1;  // 1-based
  int cursor_row = 1;     // 1-based
  std::uint8_t attribute = 0x07;  // CurrentAttribute
  std::vector<Row> scrolled_off;  // oldest first
  // Rows touched since the last draw, for the renderer.
  std::array<bool, kRows> dirty{};
  bool all_dirty = true;

  const Cell& At(int column, int row) const { return rows[row - 1][column - 1]; }
};

}  // namespace console
