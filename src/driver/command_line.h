// What the command line asks for. Besides a run, the usual conventions of a
// Linux tool: --help (also -h and /?), --version and --check RUNCFG; any
// other single argument names a RunConfig exactly as it always has.
// --strict before the RunConfig is for scheduled runs (see TakeStrictOption).
#pragma once

namespace driver {

// The exit code of a --strict run that wrote what it could but skipped a
// template or a pair line, or ranked nobody.
constexpr int kStrictExitCode = 10;

// True when argv[1] is --strict; it is then taken out of the arguments, so
// the rest reads as without it.
bool TakeStrictOption(int* argc, const char* const** argv);

enum class Mode { kRun, kHelp, kVersion, kCheck };

// The mode; for kCheck the RunConfig argument is argv[2].
Mode ChooseMode(int argc, const char* const* argv);

// The help screen with the usage lines below it, then exit code 0.
[[noreturn]] void ShowUsage();

// "tnbul 1.0.0 (TNBUL v1.00)" and a line end on standard output, exit code 0.
[[noreturn]] void ShowVersion();

}  // namespace driver
