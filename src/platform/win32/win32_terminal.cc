/*
 * Draws a whole frame of character cells on the console that the process object has taken over,
 * turning each cell into a CHAR_INFO and writing the block at the visible window's corner.
 */
#include "platform/win32/win32_terminal.h"

namespace platform {

bool Win32Terminal::HasCellConsole() { return process_->TakeOverConsole(); }

void Win32Terminal::ShowCells(const ConsoleCell* cells, int columns, int rows, int cursor_column,
                              int cursor_row, bool colour) {
  if (!process_->TakeOverConsole()) return;
  const HANDLE out = process_->ConsoleOutput();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  process_->HideCursorUntilExit();
  // Row by row, as WriteConsoleOutputW reads it; cells must hold columns x rows entries.
  cell_buffer_.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  for (std::size_t i = 0; i < cell_buffer_.size(); ++i) {
    cell_buffer_[i].Char.UnicodeChar = static_cast<wchar_t>(cells[i].glyph);
    // Bit 7 is blink on DOS but a bright background here: not shown.
    cell_buffer_[i].Attributes =
        colour ? static_cast<WORD>(cells[i].attribute & 0x7F) : process_->ConsoleAttributes();
  }
  // The window may be scrolled down its buffer: with Top 100, a 25-row frame covers buffer rows
  // 100 to 124.
  const SHORT left = info.srWindow.Left;
  const SHORT top = info.srWindow.Top;
  SMALL_RECT region = {left, top, static_cast<SHORT>(left + columns - 1),
                       static_cast<SHORT>(top + rows - 1)};
  WriteConsoleOutputW(out, cell_buffer_.data(),
                      COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                      &region);
  // The cursor comes counted from 1: column 1 lands on left itself.
  SetConsoleCursorPosition(out, COORD{static_cast<SHORT>(left + cursor_column - 1),
                                      static_cast<SHORT>(top + cursor_row - 1)});
}

}  // namespace platform
