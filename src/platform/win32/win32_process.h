// The Windows process: standard output, Ctrl-C and Ctrl-Break, the exit.
//
// On a console the screen is shown as the console's own cells (Win32Terminal): the DOS
// attribute byte is the console's attribute (the same bits: blue, green,
// red, intensity, then the background's), the glyphs are code page 437's,
// and one WriteConsoleOutputW puts a whole frame at the top left of the
// window. (Measured under Wine 8 in an 80x25 tmux pane: a whole frame costs
// about 2 ms as cells or as VT sequences alike, far below the 30 ms between
// draws; but Wine's console misplaced rows of the VT stream, never cells.)
// Other text (the report line, tnbul-view's output) goes to the
// console as UTF-16 with VT processing on, so its sequences are the same as
// on a Linux terminal. The console's mode, colours and cursor are handed
// back at the exit, on every way out (Exit, or the end of main).
//
// Ctrl-C and Ctrl-Break are a keyboard break; closing the console window,
// logging off and shutting down are a request to terminate, which the run
// answers as on Linux (no "^C", its temporary file removed) within the few
// seconds that Windows gives, with exit code 255.
#pragma once

#include <windows.h>

#include <string>

#include "platform/process.h"

namespace platform {

class Win32Process : public Process {
 public:
  Win32Process() = default;
  ~Win32Process() override;
  Win32Process(const Win32Process&) = delete;
  Win32Process& operator=(const Win32Process&) = delete;

  bool StdoutIsTerminal() override;
  void WriteStdout(std::string_view bytes) override;
  int StdoutError() override;
  void WriteStderr(std::string_view bytes) override;
  int ReadStdin(void* buffer, std::size_t n, std::size_t* got) override;
  void InstallBreakHandler() override;
  bool BreakRequested() override;
  bool TerminationRequested() override;
  [[noreturn]] void Exit(int code) override;

  // For the terminal (win32_terminal.h), which draws cells on the same
  // console. Takes the console over once (VT processing on, the old state
  // kept for the exit); true when standard output is a console.
  bool TakeOverConsole();
  HANDLE ConsoleOutput() const { return out_; }
  // The console's colours as the process found them.
  WORD ConsoleAttributes() const { return saved_attributes_; }
  // Hides the cursor until the exit shows it again.
  void HideCursorUntilExit();

 private:
  void PrepareConsole();
  void RestoreConsole();

  bool prepared_ = false;
  bool console_ = false;  // standard output is a console in VT mode
  HANDLE out_ = INVALID_HANDLE_VALUE;
  DWORD saved_mode_ = 0;
  WORD saved_attributes_ = 0;
  bool have_attributes_ = false;
  CONSOLE_CURSOR_INFO saved_cursor_ = {};
  bool cursor_hidden_ = false;
  std::string pending_utf8_;  // a sequence cut at the end of a write
  int stdout_error_ = 0;      // errno value of the first failed write
};

}  // namespace platform
