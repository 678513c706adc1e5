/*
 * Applies console output to the Screen that each caller passes in and keeps no state of its own.
 * Characters go through ApplyCharacterRule, which reaches the model through a small adapter and
 * can ask it for a line feed; on the bottom row that scrolls and saves the row that is lost.
 * Cursor moves and direct cell writes that are out of range leave the model unchanged, its flags
 * included.
 */
#include "console/screen.h"

#include "console/character_rules.h"

namespace console {
namespace {

void MarkChanged(Screen& screen) {
  screen.changed = true;
  screen.touched = true;
}

Row BlankRow(std::uint8_t attribute) {
  Row row;
  row.fill(Cell{' ', attribute});
  return row;
}

// The top row goes to the history, every row moves up one, and the new
// bottom row is blank in CurrentAttribute.
void ScrollUp(Screen& screen) {
  // Saved first, because the loop below overwrites row 0.
  screen.scrolled_off.Push(screen.rows[0]);
  for (int r = 0; r + 1 < kRows; ++r) screen.rows[r] = screen.rows[r + 1];
  screen.rows[kRows - 1] = BlankRow(screen.attribute);
}

void LineFeed(Screen& screen) {
  if (screen.cursor_row < kRows) {
    ++screen.cursor_row;
  } else {
    ScrollUp(screen);
  }
}

}  // namespace

void ResetScreen(Screen& screen) {
  screen.rows.fill(BlankRow(kStartAttribute));
  screen.cursor_column = 1;
  screen.cursor_row = 1;
  screen.attribute = kStartAttribute;
  screen.scrolled_off.Clear();
  screen.changed = false;
  screen.touched = false;
}

void PutCharOn(Screen& screen, std::uint8_t c) {
  MarkChanged(screen);
  // cursor_column is a reference, so the rule moves the screen's own cursor; attribute is a copy.
  struct Surface {
    Screen& screen;
    int& cursor_column;
    std::uint8_t attribute;
    Cell& CellAtCursor() { return screen.rows[screen.cursor_row - 1][cursor_column - 1]; }
    void LineFeed() { console::LineFeed(screen); }
  } surface{screen, screen.cursor_column, screen.attribute};
  ApplyCharacterRule(surface, c);
}

void GotoXYOn(Screen& screen, int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  screen.cursor_column = column;
  screen.cursor_row = row;
  MarkChanged(screen);
}

void ClearScreenOn(Screen& screen) {
  screen.rows.fill(BlankRow(screen.attribute));
  screen.cursor_column = 1;
  screen.cursor_row = 1;
  MarkChanged(screen);
}

void PokeCellOn(Screen& screen, int cell_index, Cell cell) {
  if (cell_index < 0 || cell_index >= kColumns * kRows) return;
  // With 80 columns, index 165 is row 2, column 5, both counted from 0.
  screen.rows[cell_index / kColumns][cell_index % kColumns] = cell;
  MarkChanged(screen);
}

}  // namespace console
