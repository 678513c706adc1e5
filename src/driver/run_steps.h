// The steps of a run that the run (run.h) and the check (check.h) both take,
// and the driver's part of the run state they share.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acs/condition_state.h"
#include "bbsdata/board_state.h"
#include "bbsdata/homedir.h"
#include "failure/failure.h"
#include "platform/process.h"
#include "stats/build.h"
#include "stats/rank.h"
#include "text/dos_text_reader.h"
#include "text/short_string.h"

namespace driver {

// The state of a run, every room's part in the one object the run holds.
// The rooms below reach theirs through the reference HandOutRunState gives
// them (bbsdata::Board() and the others), so that none names the driver.
// ResetRun assigns a fresh one.
struct RunState {
  bbsdata::BoardState Board;
  acs::ConditionState Conditions;
  stats::TableState Tables;
  failure::ClosingState Closing;
  // The driver's own part.
  // Name of the RunConfig file: the argument, upper-cased, spaces removed.
  text::ShortString ConfigName;
  // Line 1 of RunConfig exactly as read.
  text::ShortString InclusionAcs;
  // The reader of RunConfig, made and opened by ReadRunConfigHead, open
  // until CloseRunFiles. On the heap: it holds a buffer of 64 KiB.
  std::unique_ptr<text::DosTextReader> RunConfigReader;
  // What FindHomeDir tried (when line 2 of the RunConfig is empty), for the
  // messages that explain HomeDir.
  bbsdata::HomeDirSearch BoardSearch;
  // The options: --strict, --since OLDFILE and --json FILE as given.
  bool Strict = false;
  std::optional<std::string> SinceFile;
  std::optional<std::string> JsonFile;
  // With --json -: the host's own process, the one way left to standard
  // output (for the document), and the stand-in the host uses meanwhile
  // (KeepStandardOutputForJson), until GiveBackStandardOutput.
  platform::Process* JsonStdout = nullptr;
  std::unique_ptr<platform::Process> JsonStandIn;
};
RunState& TheRun();
// Gives each room below its part of TheRun(), before each run (ResetRun,
// RunProgram); the parts stay where they are when a fresh state is assigned.
void HandOutRunState();

// --strict's rule for a pass that ranked nobody (an empty or damaged
// USERS.DAT, a condition nobody meets): the run reads no pair line, replaces
// no bulletin and no JSON file, and ends with kStrictExitCode.
bool StrictKeepsLastBulletins(const stats::PassCounts& counts);

void CheckCommandLine(int argc, const char* const* argv);
// Also opens OLDFILE for --since, after USERS.DAT.
void LoadConfiguration();
// The first steps of LoadConfiguration: RunConfig opened, line 1 read into
// InclusionAcs, line 2 read and, when not empty, made HomeDir. True when
// line 2 set HomeDir.
bool ReadRunConfigHead();
// The steps of LoadConfiguration after the RunConfig's head, TARNOVEL.DAT
// found: its record read, USERS.DAT opened, and OLDFILE for --since. With
// step, each sets *step to its words ("opening USERS.DAT") before it starts.
inline constexpr char kReadingSystemFile[] = "reading TARNOVEL.DAT";
void OpenBoardFiles(bool from_line2, const char** step = nullptr);
void CloseRunFiles();
// Where HomeDir came from (BoardSearch, or line 2 of the RunConfig), as the
// check's report and the failure of a board file say it.
std::string HomeDirOrigin(bool from_line2);
// Where the run looked for a TARNOVEL.DAT it did not find (from BoardSearch,
// or line 2) and how to point it at the board, one line each.
std::vector<std::string> MissingSystemFileText(bool from_line2);

}  // namespace driver
