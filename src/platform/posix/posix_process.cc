#include "platform/posix/posix_process.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

volatile sig_atomic_t break_flag = 0;
volatile sig_atomic_t termination_signal = 0;  // SIGTERM, SIGHUP or SIGQUIT, once one came

void DieBy(int signal_number) {
  signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);  // a signal whose default is not to end the process
}

void OnInterrupt(int) { break_flag = 1; }

// The run ends through its usual way out (temporary file removed, terminal
// handed back) and then dies by the signal. Another one while that is under
// way changes nothing: the way out is finished first.
void OnTerminate(int signal_number) {
  if (termination_signal == 0) termination_signal = signal_number;
  break_flag = 1;
}

// Every signal whose default ends the process, but those that report a
// fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
// SIGSYS, SIGABRT), after which it cannot go on to a way out. SIGPIPE and
// SIGXFSZ are ignored instead, to fail the write.
void ForEachEndingSignal(void (*apply)(int)) {
  for (int signal_number :
       {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGXCPU}) {
    apply(signal_number);
  }
#ifdef SIGPWR
  apply(SIGPWR);
#endif
#ifdef SIGSTKFLT
  apply(SIGSTKFLT);
#endif
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    apply(signal_number);
}

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART a call that waits (a read of a slow disk, a write
  // to a pipe nobody empties) returns EINTR, so the run can end there.
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

int stdout_error = 0;

// Returns 0 or the errno value of the failure.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A terminal or pipe that takes nothing must not hold a run that is
      // asked to end.
      if (errno == EINTR && break_flag == 0) continue;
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
  Handle(SIGINT, OnInterrupt);
  ForEachEndingSignal([](int signal_number) { Handle(signal_number, OnTerminate); });
  // A reader that goes away (tnbul | head, a FIFO bulletin) must give a
  // failed write that the run reports, not a silent death by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  // Past a file-size limit (ulimit -f) a write must fail with EFBIG, which
  // the run reports as a full disk, not kill the run with its temporary
  // file left behind.
  signal(SIGXFSZ, SIG_IGN);
}

bool PosixProcess::BreakRequested() { return break_flag != 0; }

bool PosixProcess::TerminationRequested() { return termination_signal != 0; }

void PosixProcess::Exit(int code) {
  if (termination_signal != 0) DieBy(termination_signal);
  std::_Exit(code);
}

}  // namespace platform
