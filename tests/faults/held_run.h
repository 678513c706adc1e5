// Holds a run of the real binary still at a known point, however fast the
// machine: tnbul runs under strace, which sends it SIGSTOP as it makes the
// n-th call of one system call (on one file, if given). While it is stopped
// a test sends its signal or changes a file; SIGCONT then lets it go on, and
// a signal sent while it was stopped is taken before anything else it does.
// strace -o FILE never lets a keyboard's signal end strace itself, and ends
// as tnbul did (with its exit code, or killed by the same signal).
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "faults/real_run.h"

namespace faults {

inline constexpr char kStrace[] = "/usr/bin/strace";

class HeldRun {
 public:
  // Stops tnbul at its nth call of syscall (such as "mmap"), counting only
  // the calls on the file at path when path is not empty; with and_after,
  // at every later one too.
  HeldRun(const Workspace& workspace, const std::string& syscall, int nth,
          const std::string& path = "", bool and_after = false)
      : log_(workspace.Path("strace.log")) {
    if (access(kStrace, X_OK) != 0) ADD_FAILURE() << kStrace << " is not installed";
    wrapper_ = {kStrace, "-f", "-o", log_, "--interruptible=never"};
    // strace knows a file by the name its descriptor resolves to.
    if (!path.empty()) wrapper_.insert(wrapper_.end(), {"-P", std::filesystem::canonical(path)});
    wrapper_.insert(wrapper_.end(), {"-e", "trace=" + syscall, "-e",
                                     "inject=" + syscall + ":signal=SIGSTOP:when=" +
                                         std::to_string(nth) + (and_after ? "+" : "")});
  }

  // The words that go before tnbul's own.
  const std::vector<std::string>& Wrapper() const { return wrapper_; }

  // tnbul's process id once strace has it stopped, else 0.
  pid_t Stopped() const {
    int stops = 0;
    return Stops(&stops);
  }

  // Also counts the stops so far: each waits for a SIGCONT.
  pid_t Stops(int* stops) const {
    std::ifstream log(log_);
    std::string line;
    pid_t pid = 0;
    *stops = 0;
    while (std::getline(log, line)) {
      if (line.find(" --- stopped by SIGSTOP ---") == std::string::npos) continue;
      std::istringstream fields(line);
      if (fields >> pid) ++*stops;
    }
    return *stops > 0 ? pid : 0;
  }

  std::string Log() const {
    std::ifstream log(log_);
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
  }

 private:
  std::string log_;
  std::vector<std::string> wrapper_;
};

// Workspace::Run under the hold (cwd, environment and limits as there).
inline RunResult RunHeld(const Workspace& workspace, const HeldRun& held, const std::string& limits,
                         const std::function<void(pid_t)>& while_running) {
  std::vector<std::string> argv;
  if (!limits.empty()) argv = {"/bin/sh", "-c", limits + " && exec \"$0\" \"$@\""};
  argv.insert(argv.end(), held.Wrapper().begin(), held.Wrapper().end());
  argv.insert(argv.end(), {TNBUL_BINARY, "RUN.CFG"});
  return RunProcess(argv,
                    {"PATH=/usr/bin:/bin", "TERM=dumb", "TARNOVEL=" + workspace.dir() + "/BOARD"},
                    workspace.dir(), 30, while_running);
}

}  // namespace faults
