// The run sequence and the run configuration.
#pragma once

#include <optional>
#include <string>

#include "bbsdata/homedir.h"
#include "text/dos_text_reader.h"
#include "text/short_string.h"

namespace driver {

// Name of the RunConfig file: the argument, upper-cased, spaces removed.
extern text::ShortString ConfigName;
// Line 1 of RunConfig exactly as read.
extern text::ShortString InclusionAcs;
// The reader of RunConfig, open from LoadConfiguration to CloseRunFiles.
extern text::DosTextReader RunConfigReader;
// What FindHomeDir tried at start-up, for the messages that explain HomeDir.
extern bbsdata::HomeDirSearch BoardSearch;
// --since OLDFILE and --json FILE as given, or empty.
extern std::optional<std::string> SinceFile;
extern std::optional<std::string> JsonFile;

// The state of a run, from the bottom room up: the board files (SystemRecord,
// CurrentUser, UserIndex, HomeDir, the open user file and its pass), the
// conditions (the run's conference answer, the evaluation under way), the
// statistics (RankTables, the ratios), the ways out (the closing lines)
// and the driver's (ConfigName,
// InclusionAcs, RunConfigReader). The console starts afresh with StartConsole.
// ResetRun brings all of it back to the start of a run, for a second run in
// one process (the tests, the whole-run fuzz target).
void ResetRun();

void CheckCommandLine(int argc, const char* const* argv);
// Also opens OLDFILE for --since, after USERS.DAT.
void LoadConfiguration();
// The first steps of LoadConfiguration: RunConfig opened, line 1 read into
// InclusionAcs, line 2 read and, when not empty, made HomeDir. True when
// line 2 set HomeDir.
bool ReadRunConfigHead();
void CloseRunFiles();

// The whole run; the platform host must be set. Every way a run stops
// (failure::RunStop, and running out of memory as failure 203) ends here:
// returns the exit code for the process.
int RunProgram(int argc, const char* const* argv);

}  // namespace driver
