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
#include <string>
#include <string_view>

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

// StopOnFailure for an operation on a file: first a line on the console, in
// the style of the other error messages, that says what failed and on which
// file, by the name the program used and the host path it reached:
// "Path not found: C:\BBS\TXT\TOP.TXT (/srv/bbs-c/BBS/TXT)". The report line
// stays the last line of the output.
[[noreturn]] void StopOnFileFailure(std::uint8_t number, Site site, std::string_view dos_name);

// The words of that line, without colours: "Path not found: NAME (PATH)",
// or for a drive without a mapping "... (drive C: is not mapped; set
// TNBUL_DRIVE_C to its host directory)".
std::string FileFailureText(std::uint8_t number, std::string_view dos_name);
// The part in brackets: where the name leads on the host.
std::string HostPlaceText(std::string_view dos_name);

inline void CheckFailure(std::uint8_t number, Site site, std::string_view dos_name) {
  if (number != 0) StopOnFileFailure(number, site, dos_name);
}

// A step that the early ends (FatalError, StopOnFailure, a keyboard break)
// run before the process exits, such as removing a half-written temporary
// file that a failure deep below its writer left behind. One at a time;
// nullptr removes it. The step runs at most once.
void SetExitCleanup(void (*cleanup)());

// Whole lines that every way out writes after the transcript, off a
// terminal only (cron mail, a pipe, a log), in the order added and never cut
// at 80 columns: what a run has to say that the 80x25 screen has no room
// for. On a terminal the screen stays as it is. A runtime error's report
// line stays last.
void AddClosingLine(std::string line);
// Forgets the lines added (for a second run in one process).
void ClearClosingLines();

// Stops the console (final flush, terminal restored or transcript written),
// writes the closing lines and ends the process with the code.
[[noreturn]] void EndRun(int code);

}  // namespace failure
