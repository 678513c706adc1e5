/*
 * Fills the shared host table with the Linux implementations. The objects are function-local
 * statics, built on the first call and kept until exit, so the pointers stay good and a second
 * call stores the same ones.
 */
#include "platform/host.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_environment.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_process.h"
#include "platform/posix/posix_terminal.h"

namespace platform {

void UseRealHost() {
  static PosixFileSystem files;
  static PosixEnvironment environment;
  static PosixProcess process;
  static PosixTerminal terminal;
  static PosixClock clock;
  Host& host = CurrentHost();
  host.files = &files;
  host.environment = &environment;
  host.process = &process;
  host.terminal = &terminal;
  host.clock = &clock;
}

}  // namespace platform
