// The two early ends of a run, and the one way every run ends. Below the
// board files, conditions and bulletins (which all stop runs), above the
// console (which an end hands back).
//
// A failure site names the call that failed as "SSSS:OOOO" in the report
// line: SSSS the subsystem, OOOO the number of the call site within it.
// Sites are constants in the code that makes the call, so a location stays
// the same from build to build.
#pragma once

#include <cstdint>

#include "text/short_string.h"

namespace failure {

// The SSSS of a location.
enum class Subsystem : std::uint16_t {
  kDriver = 1,
  kBoardFiles = 2,
  kAccessConditions = 3,
  kStatistics = 4,
  kBulletins = 5,
  kConsole = 6,
  kText = 7,
};

struct Site {
  Subsystem subsystem;
  std::uint16_t call;
};

// Clears the screen, shows the help screen in rows 1-17, writes the message
// from row 18 and ends the run with exit code 1.
[[noreturn]] void FatalError(const text::ShortString& message);

// Flushes the console, writes "Runtime error NNN at SSSS:OOOO." to standard
// output and ends the run with the failure number as exit code.
[[noreturn]] void StopOnFailure(std::uint8_t number, Site site);

// Calls StopOnFailure when number is not 0.
inline void CheckFailure(std::uint8_t number, Site site) {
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

}  // namespace failure
