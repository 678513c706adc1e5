// The Windows process: standard output, Ctrl-C and Ctrl-Break, the exit,
// and the console it hands back on every way out (Exit, or the end of main).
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
  // On a console as UTF-16 with VT processing on, so its sequences are the
  // same as on a Linux terminal.
  void WriteStdout(std::string_view bytes) override;
  int StdoutError() override;
  void WriteStderr(std::string_view bytes) override;
  int ReadStdin(void* buffer, std::size_t n, std::size_t* got) override;
  void InstallBreakHandler() override;
  // Ctrl-C and Ctrl-Break.
  bool BreakRequested() override;
  // Closing the console window, logging off or shutting down: answered as
  // on Linux, within the few seconds that Windows gives, with exit code 255.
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
