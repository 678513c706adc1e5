#include "driver/run_steps.h"

#include <string>
#include <vector>

#include "bbsdata/baseline.h"
#include "bbsdata/fields.h"
#include "bbsdata/homedir.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "failure/failure.h"
#include "platform/name_reach.h"
#include "text/text.h"

namespace driver {

namespace {

// Built into the program rather than cleared at every start, so that a
// page is touched only when the run uses it: a pass of 1,000 users took 168
// page faults before, 61 now (with the readers' buffers left unset), and 0.88
// of its wall time, paired.
constinit RunState run_state;

}  // namespace

RunState& TheRun() { return run_state; }

bool StrictKeepsLastBulletins(const stats::PassCounts& counts) {
  return TheRun().Strict && counts.ranked == 0;
}

void HandOutRunState() {
  bbsdata::UseBoardState(run_state.Board);
  acs::UseConditionState(run_state.Conditions);
  stats::UseTableState(run_state.Tables);
  failure::UseClosingState(run_state.Closing);
}

namespace {

constexpr failure::Site kOpenRunConfig{failure::Subsystem::kDriver, 1};
constexpr failure::Site kReadLine1{failure::Subsystem::kDriver, 2};
constexpr failure::Site kReadLine2{failure::Subsystem::kDriver, 3};
constexpr failure::Site kCloseRunConfig{failure::Subsystem::kDriver, 4};

const text::ShortString kErrorPrefix = "|09\xFE |11ERROR   - |03";

std::string PlaceName(const bbsdata::HomeDirPlace& place) {
  if (place.variable == nullptr) return "the program's own directory";
  if (!place.value.has_value()) return std::string(place.variable) + " (unset)";
  if (place.value->empty()) return std::string(place.variable) + " (set, empty)";
  return std::string(place.variable) + "=" + *place.value;
}

// Why a name that FileExists did not find is not there, in host terms.
std::string WhyNotThere(const text::ShortString& name) {
  const platform::NameReach reach = platform::ReachOf(name.view());
  if (reach.unmapped_drive != 0) return failure::HostPlaceText(reach);
  if (reach.whole) return reach.host_path + " is no ordinary file";
  return "no " + (reach.missing.empty() ? reach.host_path : reach.missing);
}

// Below a "Couldn't find" message: which variable to set when the name's
// drive letter has no mapping; else nothing.
text::ShortString DriveHint(const text::ShortString& name) {
  const platform::NameReach reach = platform::ReachOf(name.view());
  if (reach.unmapped_drive == 0) return "";
  return text::ShortString("\r\n|03            ") + failure::HostPlaceText(reach);
}

}  // namespace

std::string HomeDirOrigin(bool from_line2) {
  if (from_line2) return "line 2 of " + TheRun().ConfigName.str();
  const bbsdata::HomeDirPlace& last =
      TheRun().BoardSearch.places[static_cast<std::size_t>(TheRun().BoardSearch.count - 1)];
  if (last.holds_system_file) {
    const std::string value = last.value.value_or("");
    return value.empty()
               ? std::string("the root directory (") + last.variable + " is empty or unset)"
               : std::string("the variable ") + last.variable + " (" + value + ")";
  }
  return "the program's own directory (TARNOVEL, TN and BBS lead to no TARNOVEL.DAT)";
}

std::vector<std::string> MissingSystemFileText(bool from_line2) {
  const std::string config = TheRun().ConfigName.str();
  if (from_line2) {
    const text::ShortString name = bbsdata::SystemFileName();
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

void CheckCommandLine(int argc, const char* const* argv) {
  // Linux hands over argv ready split: each entry is one argument.
  if (argc != 2) failure::FatalError(kErrorPrefix + "Invalid number of command line parameters");
  TheRun().ConfigName = text::RemoveChar(text::UpperCase(text::ShortString(argv[1])), ' ');
  if (!bbsdata::FileExists(TheRun().ConfigName))
    failure::FatalError(kErrorPrefix + "Couldn't find " + TheRun().ConfigName +
                        DriveHint(TheRun().ConfigName));
}

bool ReadRunConfigHead() {
  // Its buffer is filled before it is read: not cleared first.
  TheRun().RunConfigReader = std::make_unique_for_overwrite<text::DosTextReader>();
  const std::string origin = failure::RunConfigOrigin();
  failure::CheckFailure(TheRun().RunConfigReader->Open(TheRun().ConfigName.view()), kOpenRunConfig,
                        TheRun().ConfigName.view(), origin);
  failure::CheckFailure(TheRun().RunConfigReader->ReadLine(&TheRun().InclusionAcs), kReadLine1,
                        TheRun().ConfigName.view(), origin);
  text::ShortString line2;
  failure::CheckFailure(TheRun().RunConfigReader->ReadLine(&line2), kReadLine2,
                        TheRun().ConfigName.view(), origin);
  line2 = text::RemoveChar(text::UpperCase(line2), ' ');
  if (!line2.empty()) {
    bbsdata::Board().HomeDir = bbsdata::AddBackslash(line2);
    return true;
  }
  // The search of the start-up is made only when line 2 does not replace
  // its answer: with the variables unset it lists the root directory (the
  // typical run at 65,535 users about 55 us shorter).
  TheRun().BoardSearch = bbsdata::FindHomeDir();
  return false;
}

void LoadConfiguration() {
  const bool from_line2 = ReadRunConfigHead();
  const text::ShortString name = bbsdata::SystemFileName();
  if (!bbsdata::FileExists(name)) {
    // After the screen: where it was looked for, and how to point the run at it.
    for (std::string& line : MissingSystemFileText(from_line2)) failure::AddClosingLine(line);
    failure::FatalError(kErrorPrefix + "Couldn't find " + name + DriveHint(name));
  }
  OpenBoardFiles(from_line2);
}

void OpenBoardFiles(bool from_line2, const char** step) {
  const auto at = [step](const char* what) {
    if (step != nullptr) *step = what;
  };
  at(kReadingSystemFile);
  bbsdata::ReadSystemRecord(HomeDirOrigin(from_line2));
  at("opening USERS.DAT");
  bbsdata::OpenUserFile();
  at("opening the file of --since");
  if (TheRun().SinceFile) bbsdata::OpenBaseline(*TheRun().SinceFile);
}

void CloseRunFiles() {
  bbsdata::CloseUserFile();
  bbsdata::CloseBaseline();
  failure::CheckFailure(TheRun().RunConfigReader->Close(), kCloseRunConfig,
                        TheRun().ConfigName.view(), failure::RunConfigOrigin());
}

}  // namespace driver
