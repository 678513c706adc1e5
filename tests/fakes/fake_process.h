// A fake process: standard output is captured, Exit throws FakeExit.
#pragma once

#include <string>

#include "platform/process.h"

namespace fakes {

struct FakeExit {
  int code;
};

class FakeProcess : public platform::Process {
 public:
  bool StdoutIsTerminal() override { return is_terminal; }
  void WriteStdout(std::string_view bytes) override { stdout_bytes.append(bytes); }
  void InstallBreakHandler() override { break_handler_installed = true; }
  bool BreakRequested() override { return break_requested; }
  [[noreturn]] void Exit(int code) override {
    exit_code = code;
    throw FakeExit{code};
  }

  bool is_terminal = false;
  bool break_requested = false;
  bool break_handler_installed = false;
  int exit_code = -1;
  std::string stdout_bytes;
};

}  // namespace fakes
