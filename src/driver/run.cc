#include "driver/run.h"

#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "acs/conference_file.h"
#include "bbsdata/baseline.h"
#include "bbsdata/homedir.h"
#include "bbsdata/sysfile.h"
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
#include "platform/name_reach.h"
#include "stats/build.h"
#include "stats/rank.h"
#include "text/text.h"

namespace driver {

namespace {

RunState run_state;

}  // namespace

RunState& TheRun() { return run_state; }

namespace {

constexpr failure::Site kOpenRunConfig{failure::Subsystem::kDriver, 1};
constexpr failure::Site kReadLine1{failure::Subsystem::kDriver, 2};
constexpr failure::Site kReadLine2{failure::Subsystem::kDriver, 3};
constexpr failure::Site kCloseRunConfig{failure::Subsystem::kDriver, 4};

const text::ShortString kErrorPrefix = "|09\xFE |11ERROR   - |03";

// Ctrl-C: the console has already written "^C" and a line break; the run
// stops from the console write or file call that noticed it.
void OnKeyboardBreak() { failure::EndRun(255); }

std::string PlaceName(const bbsdata::HomeDirPlace& place) {
  if (place.variable == nullptr) return "the program's own directory";
  if (!place.value.has_value()) return std::string(place.variable) + " (unset)";
  if (place.value->empty()) return std::string(place.variable) + " (set, empty)";
  return std::string(place.variable) + "=" + *place.value;
}

// Why a name that FileExists did not find is not there, in host terms.
std::string WhyNotThere(const text::ShortString& name) {
  const platform::NameReach reach = platform::ReachOf(name.view());
  if (reach.unmapped_drive != 0) return failure::HostPlaceText(name.view());
  if (reach.whole) return reach.host_path + " is no ordinary file";
  return "no " + (reach.missing.empty() ? reach.host_path : reach.missing);
}

// Whether any user made the tables: every included user enters all nine.
// A step --strict counts as a run that went wrong: said after the screen.
void StrictProblem(std::string what, int* problems) {
  failure::AddClosingLine("--strict: " + std::move(what));
  ++*problems;
}

// Below a "Couldn't find" message: which variable to set when the name's
// drive letter has no mapping; else nothing.
text::ShortString DriveHint(const text::ShortString& name) {
  const platform::NameReach reach = platform::ReachOf(name.view());
  if (reach.unmapped_drive == 0) return "";
  return text::ShortString("\r\n|03            drive ") + std::string(1, reach.unmapped_drive) +
         ": is not mapped; set " + platform::DriveVariable(reach.unmapped_drive) +
         " to its host directory";
}

}  // namespace

std::vector<std::string> MissingSystemFileText(bool from_line2) {
  const std::string config = TheRun().ConfigName.str();
  if (from_line2) {
    const text::ShortString name = bbsdata::Board().HomeDir + "TARNOVEL.DAT";
    return {"TARNOVEL.DAT was looked for only where line 2 of " + config + " names: " + name.str() +
                " (" + WhyNotThere(name) +
                "); the variables TARNOVEL, TN and BBS are not used then.",
            "To fix it, put the directory that holds TARNOVEL.DAT on line 2 of " + config +
                ", or leave line 2 empty and set TARNOVEL=DIR."};
  }
  std::vector<std::string> lines{"TARNOVEL.DAT was not found in any place tried, in this order:"};
  for (int i = 0; i < TheRun().BoardSearch.count; ++i) {
    const bbsdata::HomeDirPlace& place = TheRun().BoardSearch.places[static_cast<std::size_t>(i)];
    const text::ShortString name = place.dir + "TARNOVEL.DAT";
    lines.push_back("  " + std::to_string(i + 1) + ". " + PlaceName(place) + ": " + name.str() +
                    " (" + WhyNotThere(name) + ")");
  }
  lines.push_back("To fix it, put the directory that holds TARNOVEL.DAT on line 2 of " + config +
                  ", or set TARNOVEL=DIR.");
  return lines;
}

void ResetRun() {
  bbsdata::ResetRunState();
  acs::Conditions() = acs::ConditionState{};
  stats::Tables() = stats::TableState{};
  ResetJsonOutput();
  failure::ClearClosingLines();
  TheRun() = RunState{};
}

void CheckCommandLine(int argc, const char* const* argv) {
  // Linux hands over argv ready split: each entry is one argument.
  if (argc != 2) failure::FatalError(kErrorPrefix + "Invalid number of command line parameters");
  TheRun().ConfigName = text::RemoveChar(text::UpperCase(text::ShortString(argv[1])), ' ');
  if (!bbsdata::FileExists(TheRun().ConfigName))
    failure::FatalError(kErrorPrefix + "Couldn't find " + TheRun().ConfigName +
                        DriveHint(TheRun().ConfigName));
}

bool ReadRunConfigHead() {
  TheRun().RunConfigReader = std::make_unique<text::DosTextReader>();
  failure::CheckFailure(TheRun().RunConfigReader->Open(TheRun().ConfigName.view()), kOpenRunConfig,
                        TheRun().ConfigName.view());
  failure::CheckFailure(TheRun().RunConfigReader->ReadLine(&TheRun().InclusionAcs), kReadLine1,
                        TheRun().ConfigName.view());
  text::ShortString line2;
  failure::CheckFailure(TheRun().RunConfigReader->ReadLine(&line2), kReadLine2,
                        TheRun().ConfigName.view());
  line2 = text::RemoveChar(text::UpperCase(line2), ' ');
  if (!line2.empty()) bbsdata::Board().HomeDir = bbsdata::AddBackslash(line2);
  return !line2.empty();
}

void LoadConfiguration() {
  const bool from_line2 = ReadRunConfigHead();
  if (!bbsdata::FileExists(bbsdata::Board().HomeDir + "TARNOVEL.DAT")) {
    const text::ShortString name = bbsdata::Board().HomeDir + "TARNOVEL.DAT";
    // After the screen: where it was looked for, and how to point the run at it.
    for (std::string& line : MissingSystemFileText(from_line2)) failure::AddClosingLine(line);
    failure::FatalError(kErrorPrefix + "Couldn't find " + name + DriveHint(name));
  }
  bbsdata::ReadSystemRecord();
  bbsdata::OpenUserFile();
  if (TheRun().SinceFile) bbsdata::OpenBaseline(*TheRun().SinceFile);
}

void CloseRunFiles() {
  bbsdata::CloseUserFile();
  bbsdata::CloseBaseline();
  failure::CheckFailure(TheRun().RunConfigReader->Close(), kCloseRunConfig,
                        TheRun().ConfigName.view());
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
  TheRun().BoardSearch = bbsdata::FindHomeDir();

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
  if (TheRun().Strict && !anyone_ranked) {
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
  return failure::EndOfRun(stop);
}

}  // namespace driver
