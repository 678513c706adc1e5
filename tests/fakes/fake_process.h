// A fake process: standard input is given, output and error captured.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/process.h"

namespace fakes {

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
  bool BreakRequested() override {
    if (break_at_call > 0 && --break_at_call == 0) break_requested = true;
    return break_requested || termination_requested;
  }
  bool TerminationRequested() override { return termination_requested; }
  // Only a program's main ends the process: a run stops by failure::RunStop
  // and returns its exit code, so a test that gets here has found a fault.
  [[noreturn]] void Exit(int /*code*/) override { std::abort(); }

  bool is_terminal = false;
  bool break_requested = false;
  // Set to N, the Nth BreakRequested from then on finds the break requested
  // (a break that comes in the middle of something).
  int break_at_call = 0;
  bool termination_requested = false;
  bool break_handler_installed = false;
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::string stdin_bytes;
  std::size_t stdin_offset = 0;
  std::size_t stdin_piece = 4096;
  int stdin_error = 0;
  int stdout_error = 0;  // what StdoutError reports
};

}  // namespace fakes
