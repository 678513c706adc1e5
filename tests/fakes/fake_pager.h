// A fake pager: a window of `rows` rows; Start records the command and
// where in the fake process's output the pager took over.
#pragma once

#include <string>
#include <vector>

#include "fakes/fake_process.h"
#include "platform/pager.h"

namespace fakes {

class FakePager : public platform::Pager {
 public:
  explicit FakePager(FakeProcess* process) : process_(process) {}
  int WindowRows() override { return rows; }
  int Start(const std::vector<std::string>& argv) override {
    command = argv;
    if (start_error != 0) return start_error;
    paged_from = process_->stdout_bytes.size();
    // A user who leaves the pager at once: every later write fails.
    if (quit_at_once) process_->stdout_error = EPIPE;
    return 0;
  }
  int Finish() override {
    finished = true;
    stderr_at_finish = process_->stderr_bytes.size();
    return exit_status;
  }
  // The bytes that went through the pager.
  std::string Paged() const {
    return paged_from == std::string::npos ? "" : process_->stdout_bytes.substr(paged_from);
  }

  int rows = 0;
  int start_error = 0;
  bool quit_at_once = false;
  int exit_status = 0;
  std::vector<std::string> command;
  std::size_t paged_from = std::string::npos;
  bool finished = false;
  std::size_t stderr_at_finish = 0;  // messages before the pager was left

 private:
  FakeProcess* process_;
};

}  // namespace fakes
