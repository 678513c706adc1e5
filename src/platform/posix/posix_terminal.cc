#include "platform/posix/posix_terminal.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {

volatile sig_atomic_t redraw_flag = 0;
bool handlers_set = false;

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

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void PosixTerminal::SetHandBack(std::string_view bytes) {
  // The handler must never see half a sequence: it sees no bytes while
  // they are copied.
  hand_back_size = 0;
  const std::size_t size = bytes.size() < sizeof hand_back ? bytes.size() : 0;
  std::memcpy(hand_back, bytes.data(), size);
  hand_back_size = static_cast<sig_atomic_t>(size);
  if (!handlers_set) {
    handlers_set = true;
    Handle(SIGTSTP, OnSuspend);
    Handle(SIGCONT, OnContinue);
  }
}

bool PosixTerminal::TakeRedrawRequest() {
  if (redraw_flag == 0) return false;
  redraw_flag = 0;
  return true;
}

}  // namespace platform
