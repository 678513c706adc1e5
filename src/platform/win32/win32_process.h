// The Windows process: standard output, Ctrl-C and Ctrl-Break, the exit.
//
// A console on standard output is switched to VT processing, so the screen
// is drawn with the same sequences as on a Linux terminal; text goes to it
// as UTF-16 (WriteConsoleW), whatever its code page. A console that refuses
// VT processing (before Windows 10) counts as no terminal and gets the
// transcript. The console's mode and colours are handed back at the exit,
// on every way out (Exit, or the end of main).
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
  // Windows asks a console program to end only through the console control
  // events, all of which count as a break here; it has no suspend.
  bool TerminationRequested() override { return false; }
  void SetTerminalHandBack(std::string_view) override {}
  bool TakeRedrawRequest() override { return false; }
  [[noreturn]] void Exit(int code) override;

 private:
  // Takes the console over once: VT processing on, the old state kept.
  void PrepareConsole();
  void RestoreConsole();

  bool prepared_ = false;
  bool console_ = false;  // standard output is a console in VT mode
  HANDLE out_ = INVALID_HANDLE_VALUE;
  DWORD saved_mode_ = 0;
  WORD saved_attributes_ = 0;
  bool have_attributes_ = false;
  std::string pending_utf8_;  // a sequence cut at the end of a write
  int stdout_error_ = 0;      // errno value of the first failed write
};

}  // namespace platform
