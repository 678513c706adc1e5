// Runs a piece of a run as the top of a run does: a stop (failure::RunStop)
// ends the run there (console stopped, report line) and gives its exit code.
#pragma once

#include "failure/failure.h"

namespace testsupport {

// The exit code of the stop that f made, or -1 when f returned.
template <typename F>
int StopCodeOf(F&& f) {
  try {
    f();
  } catch (const failure::RunStop& stop) {
    return failure::EndOfRun(stop);
  }
  return -1;
}

}  // namespace testsupport
