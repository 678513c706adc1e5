// The Windows process: standard output, Ctrl-C and Ctrl-Break, the exit.
//
// Ctrl-C and Ctrl-Break are a keyboard break; closing the console window,
// logging off and shutting down are a request to terminate, which the run
// answers as on Linux (no "^C", its temporary file removed) within the few
// seconds that Windows gives, with exit code 255.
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
  bool TerminationRequested() override;
  // Windows never suspends a console program: nothing to hand back, nothing
  // to draw afresh.
  void SetTerminalHandBack(std::string_view bytes) override;
  bool TakeRedrawRequest() override;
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

// True once Ctrl-C, Ctrl-Break or the end of the session asked the run to
// end: the file system then starts no further operation (EINTR), as on Linux.
bool StopRequestArrived();

}  // namespace platform
