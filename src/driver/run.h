// The run sequence: the steps of run_steps.h in order, and the way every
// run ends.
#pragma once

#include "driver/run_steps.h"

namespace driver {

// Assigns a fresh run state (TheRun(), every room's part in it), for a
// second run in one process (the tests, the whole-run fuzz target). Handles
// are dropped, not closed: the host they came from may be gone. The console
// starts afresh with StartConsole.
void ResetRun();

// The whole run; the platform host must be set. Every way a run stops
// (failure::RunStop, and running out of memory as failure 203) ends here:
// returns the exit code for the process.
int RunProgram(int argc, const char* const* argv);

}  // namespace driver
