// How a run stops: one exception, thrown where the run stops and caught once
// at the top of the run, which ends it (EndOfRun). Below the board files,
// conditions and bulletins (which all stop runs), above the console (which
// an end hands back).
//
// A failure site names the call that failed as "SSSS:OOOO" in the report
// line: SSSS the subsystem, OOOO the number of the call site within it.
// Sites are constants in the code that makes the call, so a location stays
// the same from build to build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/name_reach.h"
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

// A run stopping before its end, or ending early (--help, a keyboard
// break): the exit code and, for a failure, where it failed. Whatever the
// run had to show (help screen, message) is on the console already; what
// was open is closed by its owner while the stop unwinds.
struct RunStop {
  int code = 0;
  // A failure's report line names its number (the code) and this site.
  bool failed = false;
  Site site{};
};

// Clears the screen, shows the help screen in rows 1-17, writes the message
// from row 18 and stops the run with exit code 1.
[[noreturn]] void FatalError(const text::ShortString& message);

// Stops the run with the failure number as exit code: its end writes
// "Runtime error NNN at SSSS:OOOO." after the console. A keyboard break that
// is pending (it may be what failed the call) stops the run as a break.
[[noreturn]] void StopOnFailure(std::uint8_t number, Site site);

// Calls StopOnFailure when number is not 0.
inline void CheckFailure(std::uint8_t number, Site site) {
  if (number != 0) StopOnFailure(number, site);
}

// StopOnFailure for an operation on a file: first a line on the console, in
// the style of the other error messages, that says what failed and on which
// file, by the name the program used and the host path it reached:
// "Path not found: C:\BBS\TXT\TOP.TXT (/srv/bbs-c/BBS/TXT)". The report line
// stays the last line of the output. Off a terminal the same failure comes
// again after the transcript, whole and with origin: where the name came
// from, which the caller that made the name knows (the *Origin functions).
[[noreturn]] void StopOnFileFailure(std::uint8_t number, Site site, std::string_view dos_name,
                                    std::string_view origin);

// The words of that line, without colours: "Path not found: NAME (PATH)",
// or for a drive without a mapping "... (drive C: is not mapped; set
// TNBUL_DRIVE_C to its host directory)".
std::string FileFailureText(std::uint8_t number, std::string_view dos_name);
// The part in brackets: where the name leads on the host (ReachOf it, when
// already taken).
std::string HostPlaceText(std::string_view dos_name);
std::string HostPlaceText(const platform::NameReach& reach);
// "drive C: is not mapped; set TNBUL_DRIVE_C": the words for a name whose
// drive letter has no mapping on the host.
std::string UnmappedDriveText(char drive);
// The line after the transcript: FileFailureText, then "; the name comes
// from " and the origin.
std::string FileFailureLine(std::uint8_t number, std::string_view dos_name,
                            std::string_view origin);

// Where a file's name came from, as FileFailureLine says it.
// "line 3 of RUN.CFG (the template)": role is "template" or "bulletin".
std::string RunConfigLineOrigin(std::string_view config_name, int line, std::string_view role);
// "DataDir of C:\BBS\TARNOVEL.DAT": the directory that system file names.
std::string DataDirOrigin(std::string_view system_file);
// "the command line (--since OLDFILE)": what of the command line named it.
std::string CommandLineOrigin(std::string_view what);
// The RunConfig's own: "the command line (the RunConfig)".
std::string RunConfigOrigin();

inline void CheckFailure(std::uint8_t number, Site site, std::string_view dos_name,
                         std::string_view origin) {
  if (number != 0) StopOnFileFailure(number, site, dos_name, origin);
}

// Whole lines that the end of a run writes after the transcript, off a
// terminal only (cron mail, a pipe, a log), in the order added and never cut
// at 80 columns: what a run has to say that the 80x25 screen has no room
// for. On a terminal the screen stays as it is. A runtime error's report
// line stays last.
void AddClosingLine(std::string line);

// The failure room's part of the run state: the closing lines added and not
// yet written. The run's part (driver::RunState), as handed over by
// UseClosingState; a fresh run assigns a fresh one.
struct ClosingState {
  std::vector<std::string> Lines;
  // See SetBeforeStop.
  void (*BeforeStop)(void*) = nullptr;
  void* BeforeStopOf = nullptr;
};
ClosingState& Closing();
void UseClosingState(ClosingState& state);

// Work that a failure's stop does first, before it says anything: the
// bulletins written but not yet put in place, so that the screen reports the
// pairs in their order and a failure of their own comes first. Set by whoever
// holds such work (work(of)) and cleared when it is done (nullptr); a stop
// takes it and calls it once. A break or a normal end (EndRun) does not: the holder drops the work.
void SetBeforeStop(void (*work)(void*), void* of);
// Takes that work and does it: the stops' first step.
void DoWorkBeforeStop();

// Stops the run here with the exit code, as a normal end (no report line).
[[noreturn]] void EndRun(int code);

// Stops the console (final flush, terminal restored or transcript written)
// and writes the closing lines, once: a later call writes nothing.
void CloseOutput();

// The end of every run, at its top: stops the console (final flush, terminal
// restored or transcript written), writes the closing lines and, for a
// failure, the report line. Returns the exit code for the process.
int EndOfRun(const RunStop& stop);

}  // namespace failure
