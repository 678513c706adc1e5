// The check mode, tnbul --check RUNCFG: everything a run does up to writing
// bulletins, then a report on the console of what the run would do and why:
// the inclusion condition cut into its tokens with their meanings, where the
// board's files were found, how many users are ranked, and for every pair
// line the template and bulletin on the host. It writes no file.
#pragma once

namespace driver {

// The exit code of a check that found a bulletin a run would not write (a
// template not found, a bulletin that cannot be created, no TARNOVEL.DAT).
// No failure number is 10, so it never means anything else.
constexpr int kCheckFoundProblems = 10;

// argv[1] is the RunConfig name (argv[0] stands for the program); the
// options --since and --json are those of the run (run.h). Ends with
// exit code 0, kCheckFoundProblems, the failure number of a write when the
// report could not be written (101 for a full disk), or as a run ends
// (FatalError for a bad
// command line or a missing RunConfig, StopOnFailure for a failed read).
[[noreturn]] void CheckRun(int argc, const char* const* argv);

}  // namespace driver
