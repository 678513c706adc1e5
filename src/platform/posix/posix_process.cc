#include "platform/posix/posix_process.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

volatile sig_atomic_t break_flag = 0;

void OnInterrupt(int) { break_flag = 1; }

int stdout_error = 0;

// Returns 0 or the errno value of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

bool PosixProcess::StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void PosixProcess::WriteStdout(std::string_view bytes) {
  const int error = WriteAll(STDOUT_FILENO, bytes);
  if (error != 0 && stdout_error == 0) stdout_error = error;
}

int PosixProcess::StdoutError() { return stdout_error; }

// Nowhere is left to report a failure here.
void PosixProcess::WriteStderr(std::string_view bytes) { WriteAll(STDERR_FILENO, bytes); }

int PosixProcess::ReadStdin(void* buffer, std::size_t n, std::size_t* got) {
  *got = 0;
  for (;;) {
    const ssize_t r = read(STDIN_FILENO, buffer, n);
    if (r >= 0) {
      *got = static_cast<std::size_t>(r);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

void PosixProcess::InstallBreakHandler() {
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  // A reader that goes away (tnbul | head, a FIFO bulletin) must give a
  // failed write that the run reports, not a silent death by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // Past a file-size limit (ulimit -f) a write must fail with EFBIG, which
  // the run reports as a full disk, not kill the run with its temporary
  // file left behind.
  signal(SIGXFSZ, SIG_IGN);
}

bool PosixProcess::BreakRequested() { return break_flag != 0; }

void PosixProcess::Exit(int code) { std::_Exit(code); }

}  // namespace platform
