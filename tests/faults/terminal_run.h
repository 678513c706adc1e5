// Runs the real tnbul binary on a pseudo-terminal of 80x25 that the test
// reads, in a session of its own whose controlling terminal that is, so
// that signals reach it as a terminal's keys would send them.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "faults/real_run.h"

namespace faults {

struct TerminalRun {
  RunResult result;
  termios modes_before{};
  termios modes_after{};
};

// Runs tnbul RUN.CFG in the workspace with TERM=xterm. action is called
// with the process id and everything the terminal got so far, after each
// piece of output and every few milliseconds, until the run ends.
//
// With job_control, tnbul runs as a shell would run it: in a process group
// of its own, the terminal's foreground group, below a process that stays
// (a group whose parent left is orphaned, and the kernel never stops one on
// Ctrl-Z). action then gets tnbul's own process id, and the result is the
// one that process reports as a shell's "$?" would (128 + a signal).
//
// wrapper, if given, is a command that runs tnbul (its words go first);
// action then gets the wrapper's process id.
inline TerminalRun RunOnTerminal(const Workspace& workspace,
                                 const std::function<void(pid_t, const std::string&)>& action,
                                 bool job_control = false,
                                 const std::vector<std::string>& wrapper = {}) {
  TerminalRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return run;
  }
  const std::string slave_name = ptsname(master);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &size);
  tcgetattr(master, &run.modes_before);

  const std::string binary = TNBUL_BINARY;
  const std::string tarnovel = "TARNOVEL=" + workspace.dir() + "/BOARD";
  int id_pipe[2];
  if (pipe(id_pipe) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return run;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0 ||
        chdir(workspace.dir().c_str()) != 0) {
      _exit(126);
    }
    pid_t program = getpid();
    if (job_control) {
      program = fork();
      if (program > 0) {
        // The "shell": tnbul in the foreground, its end reported.
        setpgid(program, program);
        tcsetpgrp(0, program);
        (void)!write(id_pipe[1], &program, sizeof program);
        int status = 0;
        while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      }
      if (program == 0) setpgid(0, 0);
    } else {
      (void)!write(id_pipe[1], &program, sizeof program);
    }
    for (int fd = 3; fd < 1024; ++fd) close(fd);
    std::vector<char*> argv;
    for (const std::string& word : wrapper) argv.push_back(const_cast<char*>(word.c_str()));
    argv.insert(argv.end(),
                {const_cast<char*>(binary.c_str()), const_cast<char*>("RUN.CFG"), nullptr});
    char* envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("TERM=xterm"),
                    const_cast<char*>(tarnovel.c_str()), nullptr};
    execve(argv[0], argv.data(), envp);
    _exit(127);
  }
  close(id_pipe[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(master);
    close(id_pipe[0]);
    return run;
  }
  pid_t program = pid;
  if (read(id_pipe[0], &program, sizeof program) != sizeof program) program = pid;
  close(id_pipe[0]);
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= 30) {
      run.result.timed_out = true;
      kill(program, SIGKILL);
      kill(pid, SIGKILL);
      break;
    }
    action(program, run.result.out);
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 5) < 0 && errno != EINTR) break;
    if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[65536];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;  // EIO: every slave is closed, tnbul has ended
    }
    run.result.out.append(buffer, static_cast<std::size_t>(n));
  }
  tcgetattr(master, &run.modes_after);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  close(master);
  if (WIFEXITED(status)) run.result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.result.signal = WTERMSIG(status);
  return run;
}

// True while the process is stopped (Ctrl-Z): its state in /proc is "T".
inline bool IsStopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t after_name = all.rfind(") ");
  return after_name != std::string::npos && all.size() > after_name + 2 &&
         all[after_name + 2] == 'T';
}

// The terminal handed back: colours reset, then the cursor placed and shown
// again, as the very last bytes of out.
inline void ExpectHandedBack(const std::string& out) {
  const std::string shown = "\x1b[?25h";
  ASSERT_GE(out.size(), shown.size());
  EXPECT_EQ(out.substr(out.size() - shown.size()), shown);
  const std::size_t reset = out.rfind("\x1b[0m");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_EQ(out.find("\x1b[?25l", reset), std::string::npos) << "the cursor hidden again";
}

}  // namespace faults
