#include "driver/run.h"

#include "bbsdata/homedir.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "bulletin/generate.h"
#include "console/console.h"
#include "console/pipe_writer.h"
#include "console/video_adapter.h"
#include "driver/check.h"
#include "driver/command_line.h"
#include "failure/failure.h"
#include "platform/host.h"
#include "platform/name_reach.h"
#include "stats/build.h"
#include "stats/rank.h"
#include "text/text.h"

namespace driver {

text::ShortString ConfigName;
text::ShortString InclusionAcs;
text::DosTextReader RunConfig;

namespace {

constexpr failure::Site kOpenRunConfig{failure::Subsystem::kDriver, 1};
constexpr failure::Site kReadLine1{failure::Subsystem::kDriver, 2};
constexpr failure::Site kReadLine2{failure::Subsystem::kDriver, 3};
constexpr failure::Site kCloseRunConfig{failure::Subsystem::kDriver, 4};

const text::ShortString kErrorPrefix = "|09\xFE |11ERROR   - |03";

// Ctrl-C: the console has already written "^C" and a line break.
void OnKeyboardBreak() { failure::EndRun(255); }

}  // namespace

// Below a "Couldn't find" message: which variable to set when the name's
// drive letter has no mapping; else nothing.
text::ShortString DriveHint(const text::ShortString& name) {
  const platform::NameReach reach = platform::ReachOf(name.view());
  if (reach.unmapped_drive == 0) return "";
  return text::ShortString("\r\n|03            drive ") + std::string(1, reach.unmapped_drive) +
         ": is not mapped; set " + platform::DriveVariable(reach.unmapped_drive) +
         " to its host directory";
}

void ResetRun() {
  bulletin::ResetRunState();
  failure::SetExitCleanup(nullptr);
  ConfigName = text::ShortString();
  InclusionAcs = text::ShortString();
  // Closed without touching a handle it may hold from an earlier host.
  RunConfig.OpenMemory({});
  (void)RunConfig.Close();
}

void CheckCommandLine(int argc, const char* const* argv) {
  // Linux hands over argv ready split: each entry is one argument.
  if (argc != 2) failure::FatalError(kErrorPrefix + "Invalid number of command line parameters");
  ConfigName = text::RemoveChar(text::UpperCase(text::ShortString(argv[1])), ' ');
  if (!bbsdata::FileExists(ConfigName))
    failure::FatalError(kErrorPrefix + "Couldn't find " + ConfigName + DriveHint(ConfigName));
}

bool ReadRunConfigHead() {
  failure::CheckFailure(RunConfig.Open(ConfigName.view()), kOpenRunConfig, ConfigName.view());
  failure::CheckFailure(RunConfig.ReadLine(&InclusionAcs), kReadLine1, ConfigName.view());
  text::ShortString line2;
  failure::CheckFailure(RunConfig.ReadLine(&line2), kReadLine2, ConfigName.view());
  line2 = text::RemoveChar(text::UpperCase(line2), ' ');
  if (!line2.empty()) bbsdata::HomeDir = bbsdata::AddBackslash(line2);
  return !line2.empty();
}

void LoadConfiguration() {
  ReadRunConfigHead();
  if (!bbsdata::FileExists(bbsdata::HomeDir + "TARNOVEL.DAT")) {
    const text::ShortString name = bbsdata::HomeDir + "TARNOVEL.DAT";
    failure::FatalError(kErrorPrefix + "Couldn't find " + name + DriveHint(name));
  }
  bbsdata::ReadSystemRecord();
  bbsdata::OpenUserFile();
}

void CloseRunFiles() {
  bbsdata::CloseUserFile();
  failure::CheckFailure(RunConfig.Close(), kCloseRunConfig, ConfigName.view());
}

void RunProgram(int argc, const char* const* argv) {
  // Start-up: console, screen part, BBS part.
  console::StartConsole();
  console::SetBreakHandler(OnKeyboardBreak);
  platform::Proc().InstallBreakHandler();
  console::DetectAdapter();
  bbsdata::FindHomeDir();

  switch (ChooseMode(argc, argv)) {
    case Mode::kHelp:
      ShowUsage();
    case Mode::kVersion:
      ShowVersion();
    case Mode::kCheck:
      // argv[1] is --check: the RunConfig name is the one argument after it.
      CheckRun(argc - 1, argv + 1);
    case Mode::kRun:
      break;
  }
  CheckCommandLine(argc, argv);
  LoadConfiguration();
  stats::ClearRankTables();
  stats::BuildStatistics(InclusionAcs);
  console::WritePiped("\r\n\r\n");
  bulletin::GenerateBulletins(RunConfig, ConfigName);
  CloseRunFiles();
  console::WritePiped("\r\n\r\n|10Done.|07\r\n\r\n");
  failure::EndRun(0);
}

}  // namespace driver
