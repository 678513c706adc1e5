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

void CheckCommandLine(int argc, const char* const* argv) {
  // Linux hands over argv ready split: each entry is one argument.
  if (argc != 2) failure::FatalError(kErrorPrefix + "Invalid number of command line parameters");
  ConfigName = text::RemoveChar(text::UpperCase(text::ShortString(argv[1])), ' ');
  if (!bbsdata::FileExists(ConfigName))
    failure::FatalError(kErrorPrefix + "Couldn't find " + ConfigName);
}

bool ReadRunConfigHead() {
  failure::CheckFailure(RunConfig.Open(ConfigName.view()), kOpenRunConfig);
  failure::CheckFailure(RunConfig.ReadLine(&InclusionAcs), kReadLine1);
  text::ShortString line2;
  failure::CheckFailure(RunConfig.ReadLine(&line2), kReadLine2);
  line2 = text::RemoveChar(text::UpperCase(line2), ' ');
  if (!line2.empty()) bbsdata::HomeDir = bbsdata::AddBackslash(line2);
  return !line2.empty();
}

void LoadConfiguration() {
  ReadRunConfigHead();
  if (!bbsdata::FileExists(bbsdata::HomeDir + "TARNOVEL.DAT")) {
    failure::FatalError(kErrorPrefix + "Couldn't find " + bbsdata::HomeDir + "TARNOVEL.DAT");
  }
  bbsdata::ReadSystemRecord();
  bbsdata::OpenUserFile();
}

void CloseRunFiles() {
  bbsdata::CloseUserFile();
  failure::CheckFailure(RunConfig.Close(), kCloseRunConfig);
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
