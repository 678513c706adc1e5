// What the command line asks for. Besides a run, the usual conventions of a
// Linux tool: --help (also -h and /?), --version, and the options --check,
// --strict, --since OLDFILE and --json FILE before RUNCFG; any other single
// argument names a RunConfig exactly as it always has, but --check, which
// alone is a usage error.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace driver {

// The exit code of a --strict run that wrote what it could but skipped a
// template or a pair line, or ranked nobody.
constexpr int kStrictExitCode = 10;

enum class Mode { kRun, kHelp, kVersion, kCheck, kUsageError };

struct CommandLine {
  Mode mode = Mode::kRun;
  bool strict = false;               // --strict (a run's exit code 10)
  std::optional<std::string> since;  // --since OLDFILE, the name as given
  std::optional<std::string> json;   // --json FILE ("-": standard output)
  // The program's name and the arguments after the options, as argv: a
  // well-formed command line leaves exactly one, the RunConfig.
  std::vector<const char*> rest;
};

// Options come first, each at most once, in any order. An option given twice
// or without its value is left in rest, so the run finds too many (or too
// few) parameters, as for any other wrong count.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// The help screen with the usage lines below it, then the exit code.
[[noreturn]] void ShowUsage(int exit_code);

// "tnbul 1.0.0 (TNBUL v1.00)" and a line end on standard output, exit code 0.
[[noreturn]] void ShowVersion();

}  // namespace driver
