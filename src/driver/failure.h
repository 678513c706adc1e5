// The two early ends of a run, and the one way every run ends.
//
// A failure site names the call that failed as "SSSS:OOOO" in the report
// line: SSSS is the subsystem (0001 driver, 0002 board files, 0003 access
// conditions, 0004 statistics, 0005 bulletins, 0006 console, 0007 text),
// OOOO the number of the call site within it. Sites are constants in the
// code that makes the call, so a location stays the same from build to build.
#pragma once

#include <cstdint>

#include "text/short_string.h"

namespace driver {

struct FailureSite {
  std::uint16_t subsystem;
  std::uint16_t site;
};

// Clears the screen, shows the help screen in rows 1-17, writes the message
// from row 18 and ends the run with exit code 1.
[[noreturn]] void FatalError(const text::ShortString& message);

// Flushes the console, writes "Runtime error NNN at SSSS:OOOO." to standard
// output and ends the run with the failure number as exit code.
[[noreturn]] void StopOnFailure(std::uint8_t number, FailureSite site);

// Calls StopOnFailure when number is not 0.
inline void CheckFailure(std::uint8_t number, FailureSite site) {
  if (number != 0) StopOnFailure(number, site);
}

// A step that the early ends (FatalError, StopOnFailure, a keyboard break)
// run before the process exits, such as removing a half-written temporary
// file that a failure deep below its writer left behind. One at a time;
// nullptr removes it. The step runs at most once.
void SetExitCleanup(void (*cleanup)());

// Stops the console (final flush, terminal restored or transcript written)
// and ends the process with the code.
[[noreturn]] void EndRun(int code);

}  // namespace driver
