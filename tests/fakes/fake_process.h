// A fake process: standard input is given, output and error captured, Exit throws FakeExit.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/process.h"

namespace fakes {

struct FakeExit {
  int code;
};

class FakeProcess : public platform::Process {
 public:
  bool StdoutIsTerminal() override { return is_terminal; }
  void WriteStdout(std::string_view bytes) override { stdout_bytes.append(bytes); }
  int StdoutError() override { return stdout_error; }
  void WriteStderr(std::string_view bytes) override { stderr_bytes.append(bytes); }
  // Hands out stdin_bytes in pieces of at most stdin_piece bytes, as a pipe
  // does; stdin_error fails the read instead.
  int ReadStdin(void* buffer, std::size_t n, std::size_t* got) override {
    *got = 0;
    if (stdin_error != 0) return stdin_error;
    const std::size_t take = std::min({n, stdin_piece, stdin_bytes.size() - stdin_offset});
    std::memcpy(buffer, stdin_bytes.data() + stdin_offset, take);
    stdin_offset += take;
    *got = take;
    return 0;
  }
  void InstallBreakHandler() override { break_handler_installed = true; }
  bool BreakRequested() override { return break_requested || termination_requested; }
  bool TerminationRequested() override { return termination_requested; }
  void SetTerminalHandBack(std::string_view bytes) override { terminal_hand_back = bytes; }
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
  [[noreturn]] void Exit(int code) override {
    exit_code = code;
    throw FakeExit{code};
  }

  bool is_terminal = false;
  bool break_requested = false;
  bool termination_requested = false;
  bool redraw_requested = false;
  std::string terminal_hand_back;
  bool break_handler_installed = false;
  int exit_code = -1;
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string stdin_bytes;
  std::size_t stdin_offset = 0;
  std::size_t stdin_piece = 4096;
  int stdin_error = 0;
  int stdout_error = 0;  // what StdoutError reports
  // A console that keeps cells (Windows): the last cells shown.
  bool cell_console = false;
  std::vector<platform::ConsoleCell> shown_cells;
  int shown_columns = 0;
  int shown_cursor_column = 0;
  int shown_cursor_row = 0;
  bool shown_in_colour = false;
  int cell_draws = 0;
};

}  // namespace fakes
