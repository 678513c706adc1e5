#include "driver/run.h"

#include <new>
#include <string>
#include <utility>

#include "acs/condition_state.h"
#include "bbsdata/board_state.h"
#include "bbsdata/homedir.h"
#include "bbsdata/userfile.h"
#include "bulletin/generate.h"
#include "console/console.h"
#include "console/pipe_writer.h"
#include "driver/check.h"
#include "driver/command_line.h"
#include "driver/json_output.h"
#include "driver/out_of_memory.h"
#include "failure/failure.h"
#include "platform/host.h"
#include "stats/build.h"
#include "stats/rank.h"

namespace driver {

namespace {

// Ctrl-C: the console has already written "^C" and a line break; the run
// stops from the console write or file call that noticed it.
void OnKeyboardBreak() { failure::EndRun(255); }

// A step --strict counts as a run that went wrong: said after the screen.
void StrictProblem(std::string what, int* problems) {
  failure::AddClosingLine("--strict: " + std::move(what));
  ++*problems;
}

}  // namespace

void ResetRun() {
  HandOutRunState();
  // A mapped window is the one thing a fresh state cannot simply drop.
  bbsdata::AbandonUserPass();
  TheRun() = RunState{};
}

namespace {

// The run up to its end; returns the exit code of a run that ends here.
int Run(int argc, const char* const* argv) {
  const CommandLine line = ReadCommandLine(argc, argv);
  TheRun().Strict = line.strict;
  TheRun().SinceFile = line.since;
  TheRun().JsonFile = line.json;
  if (TheRun().JsonFile == "-") KeepStandardOutputForJson();
  // Start-up: console, screen part, BBS part.
  console::StartConsole();
  console::SetBreakHandler(OnKeyboardBreak);
  platform::Proc().InstallBreakHandler();

  const int rest = static_cast<int>(line.rest.size());
  switch (line.mode) {
    case Mode::kHelp:
      ShowUsage(0);
    case Mode::kUsageError:
      ShowUsage(1);
    case Mode::kVersion:
      ShowVersion();
    case Mode::kCheck:
      CheckRun(rest, line.rest.data());
    case Mode::kRun:
      break;
  }
  CheckCommandLine(rest, line.rest.data());
  LoadConfiguration();
  stats::ClearRankTables();
  const stats::PassCounts counts = stats::BuildStatistics(TheRun().InclusionAcs);
  console::WritePiped("\r\n\r\n");
  int strict_problems = 0;
  // The pass's own count: a table's first place is empty too when every
  // ranked user's count is 0 (a new board, a quiet period under --since).
  const bool anyone_ranked = counts.ranked > 0;
  if (!anyone_ranked) {
    failure::AddClosingLine("No user met the inclusion condition (line 1 of " +
                            TheRun().ConfigName.str() + ").");
  }
  if (StrictKeepsLastBulletins(counts)) {
    // An empty or damaged USERS.DAT, or a condition nobody meets: the
    // bulletins of the last good run stay.
    StrictProblem("no user met the inclusion condition, so no bulletin was replaced",
                  &strict_problems);
  } else {
    const bulletin::GenerateOutcome outcome =
        bulletin::GenerateBulletins(*TheRun().RunConfigReader, TheRun().ConfigName);
    if (TheRun().Strict && outcome.skipped_pair_lines > 0) {
      StrictProblem(std::to_string(outcome.skipped_pair_lines) +
                        " pair line(s) named no template and bulletin separated by a blank",
                    &strict_problems);
    }
    if (TheRun().Strict && outcome.missing_templates > 0) {
      StrictProblem(std::to_string(outcome.missing_templates) +
                        " template(s) not found, their bulletins not written",
                    &strict_problems);
    }
    // After the bulletins: the document loads the ranked users, and the
    // template codes start from the user the pass left. Where --strict keeps
    // the last good bulletins, it keeps the last good document too.
    if (TheRun().JsonFile) WriteJson(*TheRun().JsonFile, counts);
  }
  CloseRunFiles();
  console::WritePiped("\r\n\r\n|10Done.|07\r\n\r\n");
  return strict_problems > 0 ? kStrictExitCode : 0;
}

}  // namespace

int RunProgram(int argc, const char* const* argv) {
  HandOutRunState();
  failure::RunStop stop;
  try {
    stop.code = Run(argc, argv);
  } catch (const failure::RunStop& stopped) {
    stop = stopped;
  } catch (const std::bad_alloc&) {
    stop = OutOfMemoryStop();
  }
  // The RunConfig of a run that stopped (nothing to report by then).
  if (TheRun().RunConfigReader != nullptr && TheRun().RunConfigReader->IsOpen())
    (void)TheRun().RunConfigReader->Close();
  const int code = failure::EndOfRun(stop);
  GiveBackStandardOutput();
  return code;
}

}  // namespace driver
