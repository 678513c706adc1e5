// The terminal seam: what the screen needs of the terminal besides writing
// to standard output. A Linux terminal is handed back when the process is
// suspended and drawn afresh after; the Windows console keeps cells of its
// own and is given the screen as cells.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// One cell of a screen as a console that keeps cells shows it: the glyph
// and the DOS attribute byte (foreground bits 0-3, background 4-6).
struct ConsoleCell {
  char16_t glyph = u' ';
  std::uint8_t attribute = 0x07;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // The bytes that hand the terminal back (colours reset, cursor shown),
  // written when the process is suspended (Ctrl-Z); empty off a terminal.
  virtual void SetHandBack(std::string_view bytes) = 0;
  // True once after the process was continued from a suspend: what the
  // terminal shows is unknown and must be drawn afresh.
  virtual bool TakeRedrawRequest() = 0;
  // True when standard output is a console that keeps cells of its own (the
  // Windows console). Linux terminals are not.
  virtual bool HasCellConsole() = 0;
  // Shows rows x columns cells, row by row, at the top left of the
  // console's window and puts the cursor at a 1-based column and row; with
  // colour false every cell takes the console's own colours.
  virtual void ShowCells(const ConsoleCell* cells, int columns, int rows, int cursor_column,
                         int cursor_row, bool colour) = 0;
};

}  // namespace platform
