// The check mode, tnbul --check RUNCFG: everything a run does up to writing
// bulletins, then the pairs followed in order through the run's own
// functions (a bulletin of an earlier pair is a later template), and a
// report of what the run would do and why. It writes no file.
#pragma once

namespace driver {

// The exit code of a check that found a run would not end with 0 having
// written every bulletin a pair line names (a line it skips, a template not
// found, a bulletin that cannot be created, a board file it stops at).
// No failure number is 10, so it never means anything else.
constexpr int kCheckFoundProblems = 10;

// argv[1] is the RunConfig name (argv[0] stands for the program); the
// options --since and --json are those of the run (run.h). Ends with
// exit code 0, kCheckFoundProblems, the failure number of a write when the
// report could not be written (101 for a full disk), or as a run ends
// (FatalError for a bad command line or a missing RunConfig, StopOnFailure
// for a failed read of the RunConfig).
[[noreturn]] void CheckRun(int argc, const char* const* argv);

}  // namespace driver
