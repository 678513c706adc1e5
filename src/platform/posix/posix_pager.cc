// The pager on Linux: a child process reading a pipe that becomes standard
// output, as git starts its pager.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/pager.h"

namespace platform {
namespace {

class PosixPager : public Pager {
 public:
  int WindowRows() override {
    winsize size{};
    if (isatty(STDOUT_FILENO) != 1 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_row;
  }

  int Start(const std::vector<std::string>& argv) override {
    int data[2];
    int report[2];  // the child's errno when exec fails; closed by a good exec
    if (pipe(data) != 0) return errno;
    if (pipe2(report, O_CLOEXEC) != 0) {
      const int error = errno;
      close(data[0]);
      close(data[1]);
      return error;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(data[0], STDIN_FILENO);
      close(data[0]);
      close(data[1]);
      close(report[0]);
      // What git gives less and lv unless the user chose: raw colours,
      // quit at the end of one screen, the text left on the screen.
      setenv("LESS", "FRX", 0);
      setenv("LV", "-c", 0);
      signal(SIGPIPE, SIG_DFL);
      execvp(args[0], args.data());
      const int error = errno;
      [[maybe_unused]] const ssize_t n = write(report[1], &error, sizeof error);
      _exit(127);
    }
    const int fork_error = pid < 0 ? errno : 0;
    close(data[0]);
    close(report[1]);
    int exec_error = 0;
    ssize_t got = 0;
    if (pid > 0) {
      do {
        got = read(report[0], &exec_error, sizeof exec_error);
      } while (got < 0 && errno == EINTR);
    }
    close(report[0]);
    if (pid < 0 || got == static_cast<ssize_t>(sizeof exec_error)) {
      if (pid > 0) waitpid(pid, nullptr, 0);
      close(data[1]);
      return pid < 0 ? fork_error : exec_error;
    }
    dup2(data[1], STDOUT_FILENO);
    close(data[1]);
    // A user who leaves the pager early gives a failed write (EPIPE), not
    // a death by SIGPIPE; Ctrl-C and Ctrl-\ are the pager's, and the
    // viewer waits for it, so the shell's prompt never comes up under it.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    pid_ = pid;
    return 0;
  }

  int Finish() override {
    if (pid_ <= 0) return 0;
    close(STDOUT_FILENO);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) return 128;
    }
    pid_ = -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace

Pager& HostPager() {
  static PosixPager pager;
  return pager;
}

}  // namespace platform
