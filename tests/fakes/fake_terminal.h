// A fake terminal: the hand-back bytes kept, a redraw requested by hand, and
// a console that keeps cells when cell_console is set (the last cells shown).
#pragma once

#include <string>
#include <vector>

#include "platform/terminal.h"

namespace fakes {

class FakeTerminal : public platform::Terminal {
 public:
  void SetHandBack(std::string_view bytes) override { hand_back = bytes; }
  bool TakeRedrawRequest() override {
    const bool requested = redraw_requested;
    redraw_requested = false;
    return requested;
  }
  bool HasCellConsole() override { return cell_console; }
  void ShowCells(const platform::ConsoleCell* cells, int columns, int rows, int cursor_column,
                 int cursor_row, bool colour) override {
    shown_cells.assign(cells, cells + columns * rows);
    shown_columns = columns;
    shown_cursor_column = cursor_column;
    shown_cursor_row = cursor_row;
    shown_in_colour = colour;
    ++cell_draws;
  }

  std::string hand_back;
  bool redraw_requested = false;
  bool cell_console = false;
  std::vector<platform::ConsoleCell> shown_cells;
  int shown_columns = 0;
  int shown_cursor_column = 0;
  int shown_cursor_row = 0;
  bool shown_in_colour = false;
  int cell_draws = 0;
};

}  // namespace fakes
