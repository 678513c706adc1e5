// The Linux process: standard streams, signals, the exit.
#pragma once

#include "platform/process.h"

namespace platform {

// It has no fields: the break flag, the terminating signal and the first output error are
// file-level variables in posix_process.cc, where signal handlers can reach them, so instances
// share them.
class PosixProcess : public Process {
 public:
  bool StdoutIsTerminal() override;
  void WriteStdout(std::string_view bytes) override;
  int StdoutError() override;
  void WriteStderr(std::string_view bytes) override;
  int ReadStdin(void* buffer, std::size_t n, std::size_t* got) override;
  void InstallBreakHandler() override;
  bool BreakRequested() override;
  bool TerminationRequested() override;
  [[noreturn]] void Exit(int code) override;
};

}  // namespace platform
