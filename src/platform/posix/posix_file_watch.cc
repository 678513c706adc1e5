// Change watches on Linux: inotify, made signal-driven so that asking
// whether anything changed costs no system call.
//
// Each watch is an inotify instance of its own with the file and the
// directories of interest added to it. Its descriptor is set to O_ASYNC
// with this process as owner, so the kernel sends SIGIO as soon as an event
// is queued on it; the handler only counts. Changed compares the count with
// the one taken before the first path was added: any signal since, from any
// watch (or a queue overflow, which signals too), counts as a change. That
// is conservative, never stale: a change to a watched inode queues its
// event within the system call that makes it, and the signal is delivered
// to this process at its next return from the kernel (within microseconds
// of the change, which no reader could order more finely without talking
// to the writer). The queue is never read, so once a watch has fired it
// stays fired; its owner replaces it.
//
// Watched on a file: IN_MODIFY, IN_CLOSE_WRITE, IN_ATTRIB (permissions,
// owner, times, link count), IN_MOVE_SELF and IN_DELETE_SELF. On a
// directory: IN_CREATE, IN_DELETE, IN_MOVED_FROM and IN_MOVED_TO (an entry
// appearing, going or renamed over, which is all that can change where a
// name leads), IN_ATTRIB (its own search permission; the kernel adds those
// of its entries), IN_MOVE_SELF and IN_DELETE_SELF. Writes to the entries of
// a directory are not watched there: the file that matters has a watch of
// its own, and a busy neighbour (the program's own output redirected into
// the board's directory, say) must not fire the watch at every write.
// Reading (IN_ACCESS, IN_OPEN, IN_CLOSE_NOWRITE) is not watched, so the
// watcher's own reads do not fire it.
//
// Limits: the kernel reports no writes made through a shared memory mapping
// and no changes made by other machines to a network file system; a host
// that cannot set a watch up (no inotify, its limits reached, a path that
// cannot be watched) gets the errno back and must not rely on a watch.
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/posix_file_system.h"

namespace platform {
namespace {

constexpr std::uint32_t kFileMask =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr std::uint32_t kDirectoryMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;

// Signals received from all watches. Saturates instead of wrapping round to
// a value some watch began at; at the limit no new watch is set up.
volatile sig_atomic_t watch_signals = 0;

void OnWatchSignal(int) {
  if (watch_signals < SIG_ATOMIC_MAX) watch_signals = watch_signals + 1;
}

// SIGIO's default action ends the process, so the handler must be in place
// before any descriptor may raise it. SA_RESTART: a signal arriving during
// another system call must not make that call fail with EINTR.
int InstallWatchSignalHandler() {
  static bool installed = false;
  if (installed) return 0;
  struct sigaction action = {};
  action.sa_handler = OnWatchSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (sigaction(SIGIO, &action, nullptr) != 0) return errno;
  installed = true;
  return 0;
}

// IN_ONLYDIR tells a directory from anything else in the same call that
// adds its watch.
int AddWatch(int fd, const std::string& path, std::vector<int>* descriptors) {
  int wd = inotify_add_watch(fd, path.c_str(), kDirectoryMask | IN_ONLYDIR);
  if (wd < 0 && errno == ENOTDIR) wd = inotify_add_watch(fd, path.c_str(), kFileMask);
  if (wd < 0) return errno;
  descriptors->push_back(wd);
  return 0;
}

int CloseAfterFailure(int fd, int error) {
  close(fd);
  return error;
}

}  // namespace

PosixFileSystem::~PosixFileSystem() {
  for (const auto& [fd, watch] : live_watches_) close(fd);
  if (retired_watch_ >= 0) close(retired_watch_);
}

int PosixFileSystem::Watch(const std::vector<std::string>& paths, WatchHandle* handle) {
  if (int error = InstallWatchSignalHandler()) return error;
  if (watch_signals >= SIG_ATOMIC_MAX) return EOVERFLOW;
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return errno;
  if (fcntl(fd, F_SETOWN, getpid()) != 0) return CloseAfterFailure(fd, errno);
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return CloseAfterFailure(fd, errno);
  if (fcntl(fd, F_SETFL, flags | O_ASYNC | O_NONBLOCK) != 0) return CloseAfterFailure(fd, errno);
  // Taken before the first path is added: an event right after the add
  // must count.
  LiveWatch watch;
  watch.start = watch_signals;
  for (const std::string& path : paths) {
    if (int error = AddWatch(fd, path, &watch.descriptors)) return CloseAfterFailure(fd, error);
  }
  live_watches_[fd] = std::move(watch);
  *handle = fd;
  return 0;
}

bool PosixFileSystem::Changed(WatchHandle handle) {
  auto it = live_watches_.find(handle);
  return it == live_watches_.end() || watch_signals != it->second.start;
}

// Closing an inotify instance waits for the kernel to free its watches,
// and for the freeing of any watch removed in the last few milliseconds:
// several milliseconds either way, paid at the close or, for a descriptor
// left open, at the exit of the process. So a watch is let go in two steps.
// Its watches are removed now, which the kernel finishes in the
// background, and the silent descriptor is kept until the next watch is let
// go, whose removal it then precedes; the last one is closed by the exit,
// long after its watches went. Nothing here is reported: a watch that
// cannot be let go cleanly has still stopped counting.
void PosixFileSystem::Unwatch(WatchHandle handle) {
  auto it = live_watches_.find(handle);
  if (it == live_watches_.end()) return;
  if (retired_watch_ >= 0) close(retired_watch_);
  // Removing a watch queues IN_IGNORED, which would signal and so fire
  // every other watch: the descriptor stops signalling first.
  int flags = fcntl(handle, F_GETFL);
  if (flags >= 0) fcntl(handle, F_SETFL, flags & ~O_ASYNC);
  for (int wd : it->second.descriptors) inotify_rm_watch(handle, wd);
  retired_watch_ = handle;
  live_watches_.erase(it);
}

}  // namespace platform
