// A page: what the console shows of a text that may be longer than its 25
// rows, as one growing list of rows. It starts as the console's blank
// screen (25 rows in attribute 07h) and follows the console's character
// rules; where the console would scroll, the page adds a blank row in
// CurrentAttribute instead, so the page is exactly the rows the console
// would have scrolled off followed by its final screen. Nothing moves the
// cursor up, so a row the console scrolls off never changes again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace viewer {

struct Page {
  std::vector<console::Row> rows;
  int cursor_column = 1;       // 1-based
  std::size_t cursor_row = 0;  // 0-based index into rows
  std::uint8_t attribute = console::kStartAttribute;
};

// The console's start: 25 blank rows in attribute 07h, cursor at 1,1.
void StartPage(Page& page);
// One character with the console's rules (BEL changes nothing).
void PutCharOnPage(Page& page, std::uint8_t c);
// Writes a text as the pipe colour writer does: PipeCodes change the
// attribute, every other byte is a character.
void WritePipedOnPage(Page& page, std::string_view text);

// A blank: a space or 00h, which the screen shows as one.
inline bool CellIsBlank(const console::Cell& cell) {
  return cell.character == ' ' || cell.character == 0x00;
}
// A cell shows something: a glyph, or a background other than black.
inline bool CellShowsSomething(const console::Cell& cell) {
  return !CellIsBlank(cell) || (cell.attribute & 0x70) != 0;
}
// A row shows nothing: every cell blank on black.
bool RowIsEmpty(const console::Row& row);
// The number of rows up to the last one that shows something.
std::size_t ShownRowCount(const Page& page);

}  // namespace viewer
