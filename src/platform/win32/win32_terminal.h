// The Windows console as the screen's terminal: given the screen as cells
// (one WriteConsoleOutputW per frame, on the console the process took over).
// Windows never suspends a console program: nothing to hand back, nothing
// to draw afresh.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/terminal.h"
#include "platform/win32/win32_process.h"

namespace platform {

// Cells, not VT sequences: under Wine 8 in an 80x25 tmux pane a frame costs
// about 2 ms either way (30 ms between draws), but Wine's console misplaced
// rows of the VT stream, never cells. The DOS attribute is the console's
// (the same bits) and the glyphs are code page 437's.
class Win32Terminal : public Terminal {
 public:
  explicit Win32Terminal(Win32Process* process) : process_(process) {}

  void SetHandBack(std::string_view) override {}
  bool TakeRedrawRequest() override { return false; }
  bool HasCellConsole() override;
  void ShowCells(const ConsoleCell* cells, int columns, int rows, int cursor_column, int cursor_row,
                 bool colour) override;

 private:
  Win32Process* process_;
  std::vector<CHAR_INFO> cell_buffer_;
};

}  // namespace platform
