#include "platform/posix/posix_process.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

volatile sig_atomic_t break_flag = 0;
volatile sig_atomic_t termination_signal = 0;  // SIGTERM, SIGHUP or SIGQUIT, once one came
volatile sig_atomic_t redraw_flag = 0;

// What the suspend handler writes; filled only while no handler can run.
char hand_back[64];
volatile sig_atomic_t hand_back_size = 0;

void WriteHandBack() {
  const sig_atomic_t size = hand_back_size;
  std::size_t done = 0;
  while (done < static_cast<std::size_t>(size)) {
    const ssize_t n = write(STDOUT_FILENO, hand_back + done, static_cast<std::size_t>(size) - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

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

void OnSuspend(int) {
  const int saved_errno = errno;
  WriteHandBack();
  // Stop for real; the handler goes on here once the process is continued.
  signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, nullptr);  // as on entry; the return restores the mask
  struct sigaction action = {};
  action.sa_handler = OnSuspend;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &action, nullptr);
  redraw_flag = 1;
  errno = saved_errno;
}

void OnContinue(int) { redraw_flag = 1; }

void Handle(int signal_number, void (*handler)(int), bool restart) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART a call that waits (a read of a slow disk, a write
  // to a pipe nobody empties) returns EINTR, so the run can end there.
  action.sa_flags = restart ? SA_RESTART : 0;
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
  Handle(SIGINT, OnInterrupt, false);
  ForEachEndingSignal([](int signal_number) { Handle(signal_number, OnTerminate, false); });
  Handle(SIGTSTP, OnSuspend, true);
  Handle(SIGCONT, OnContinue, true);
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

void PosixProcess::SetTerminalHandBack(std::string_view bytes) {
  // The handler must never see half a sequence: it sees no bytes while
  // they are copied.
  hand_back_size = 0;
  const std::size_t size = bytes.size() < sizeof hand_back ? bytes.size() : 0;
  std::memcpy(hand_back, bytes.data(), size);
  hand_back_size = static_cast<sig_atomic_t>(size);
}

bool PosixProcess::TakeRedrawRequest() {
  if (redraw_flag == 0) return false;
  redraw_flag = 0;
  return true;
}

void PosixProcess::Exit(int code) {
  if (termination_signal != 0) DieBy(termination_signal);
  std::_Exit(code);
}

}  // namespace platform
