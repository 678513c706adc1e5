// The process seam: standard input, output and error, the keyboard break and the exit.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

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
  // killing the process, ending any file operation that waits; and for a
  // closed pipe or a file-size limit to fail the write. (A suspend is the
  // terminal's: terminal.h.)
  virtual void InstallBreakHandler() = 0;
  // True once a keyboard break or a request to terminate arrived; stays set.
  virtual bool BreakRequested() = 0;
  // True when the break flag was set by a request to terminate: the run
  // ends without "^C", and Exit ends the process by that signal.
  virtual bool TerminationRequested() = 0;
  // Ends the process with the code (or by the signal that asked it to
  // terminate). Called by the programs' main alone.
  [[noreturn]] virtual void Exit(int code) = 0;
};

}  // namespace platform
