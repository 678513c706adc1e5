// The process seam: standard input, output and error, the keyboard break and the exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// One cell of a screen as a console that keeps cells shows it: the glyph
// and the DOS attribute byte (foreground bits 0-3, background 4-6).
struct ConsoleCell {
  char16_t glyph = u' ';
  std::uint8_t attribute = 0x07;
};

class Process {
 public:
  virtual ~Process() = default;
  // True when standard output is a terminal.
  virtual bool StdoutIsTerminal() = 0;
  // Writes bytes to standard output, all of them (retrying short writes).
  virtual void WriteStdout(std::string_view bytes) = 0;
  // The errno value of the first write to standard output that failed, or
  // 0: a program whose output is its product reports it.
  virtual int StdoutError() = 0;
  // Writes bytes to standard error, all of them.
  virtual void WriteStderr(std::string_view bytes) = 0;
  // Reads up to n bytes of standard input; *got is 0 at its end. Returns 0
  // or the errno value of the failure.
  virtual int ReadStdin(void* buffer, std::size_t n, std::size_t* got) = 0;
  // Arranges for a keyboard break (SIGINT) and a request to terminate
  // (SIGTERM, SIGHUP, SIGQUIT and every other signal whose default is to end
  // the process, but a fault of its own) to set the break flag instead of
  // killing the process, ending any file operation that waits; for a closed pipe or a
  // file-size limit to fail the write; and for a suspend (Ctrl-Z) to hand
  // the terminal back first.
  virtual void InstallBreakHandler() = 0;
  // True once a keyboard break or a request to terminate arrived; stays set.
  virtual bool BreakRequested() = 0;
  // True when the break flag was set by a request to terminate: the run
  // ends without "^C", and Exit ends the process by that signal.
  virtual bool TerminationRequested() = 0;
  // The bytes that hand the terminal back (colours reset, cursor shown),
  // written when the process is suspended; empty off a terminal.
  virtual void SetTerminalHandBack(std::string_view bytes) = 0;
  // True once after the process was continued from a suspend: what the
  // terminal shows is unknown and must be drawn afresh.
  virtual bool TakeRedrawRequest() = 0;
  // A console that keeps cells of its own (the Windows console) is given
  // the screen as cells instead of terminal sequences: true when standard
  // output is one. Linux terminals are not.
  virtual bool HasCellConsole() { return false; }
  // Shows rows x columns cells, row by row, at the top left of the
  // console's window and puts the cursor at a 1-based column and row; with
  // colour false every cell takes the console's own colours.
  virtual void ShowCells(const ConsoleCell* /*cells*/, int /*columns*/, int /*rows*/,
                         int /*cursor_column*/, int /*cursor_row*/, bool /*colour*/) {}
  // Ends the process with the code (or by the signal that asked it to
  // terminate). The fake throws FakeExit instead.
  [[noreturn]] virtual void Exit(int code) = 0;
};

}  // namespace platform
