// The host: the one set of platform seams the program runs on. main() fills
// it with this system's implementations (UseRealHost); test fixtures with fakes.
#pragma once

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace platform {

struct Host {
  FileSystem* files = nullptr;
  Environment* environment = nullptr;
  Process* process = nullptr;
  Terminal* terminal = nullptr;
  Clock* clock = nullptr;
};

// The current host. Every seam must be set before the run starts.
Host& CurrentHost();

// Sets every seam to this host's own (posix/ or win32/, as built).
void UseRealHost();

inline FileSystem& Files() { return *CurrentHost().files; }
inline Environment& Env() { return *CurrentHost().environment; }
inline Process& Proc() { return *CurrentHost().process; }
inline Terminal& Term() { return *CurrentHost().terminal; }
inline Clock& Time() { return *CurrentHost().clock; }

// True once the run was asked to stop (a keyboard break, a request to
// terminate): every file system then fails its opens, reads and writes with
// EINTR. A host without a process (a file system tested alone) never is.
inline bool StopRequested() {
  return CurrentHost().process != nullptr && CurrentHost().process->BreakRequested();
}

}  // namespace platform
