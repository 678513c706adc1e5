#include "driver/json_output.h"

#include <cstdio>
#include <cstdlib>

#include "bulletin/json_tables.h"
#include "console/pipe_writer.h"
#include "driver/run_steps.h"
#include "failure/failure.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace driver {

namespace {

constexpr failure::Site kWriteStdout{failure::Subsystem::kDriver, 30};

// The host's process with standard output kept for the document: what the
// program writes there goes to standard error, which is never taken for a
// terminal (the screen is written there as a transcript).
class OutputOnStandardError : public platform::Process {
 public:
  platform::Process* host = nullptr;

  bool StdoutIsTerminal() override { return false; }
  void WriteStdout(std::string_view bytes) override { host->WriteStderr(bytes); }
  int StdoutError() override { return 0; }
  void WriteStderr(std::string_view bytes) override { host->WriteStderr(bytes); }
  int ReadStdin(void* buffer, std::size_t n, std::size_t* got) override {
    return host->ReadStdin(buffer, n, got);
  }
  void InstallBreakHandler() override { host->InstallBreakHandler(); }
  bool BreakRequested() override { return host->BreakRequested(); }
  bool TerminationRequested() override { return host->TerminationRequested(); }
  [[noreturn]] void Exit(int code) override {
    host->Exit(code);
    std::abort();  // Exit never returns; the compiler cannot see through the seam
  }
};

OutputOnStandardError redirected;

}  // namespace

void KeepStandardOutputForJson() {
  if (&platform::Proc() == &redirected) return;
  redirected.host = &platform::Proc();
  platform::CurrentHost().process = &redirected;
}

void ResetJsonOutput() {
  if (&platform::Proc() == &redirected) platform::CurrentHost().process = redirected.host;
  redirected.host = nullptr;
}

void WriteJson(const std::string& target, const stats::PassCounts& counts) {
  bulletin::JsonHead head;
  const platform::Date today = platform::Time().Today();
  const platform::TimeOfDay now = platform::Time().Now();
  char made[64];
  std::snprintf(made, sizeof made, "%04d-%02d-%02dT%02d:%02d", today.year, today.month, today.day,
                now.hour, now.minute);
  head.made = made;
  head.inclusion = TheRun().InclusionAcs;
  head.counts = counts;
  const std::string document = bulletin::TablesJson(head);
  if (target != "-") {
    bulletin::WriteJsonFile(text::ShortString(target), document, TheRun().ConfigName);
    return;
  }
  platform::Process& out = redirected.host != nullptr ? *redirected.host : platform::Proc();
  out.WriteStdout(document);
  if (const int error = out.StdoutError()) {
    console::WritePiped(
        "|09\xFE |11ERROR   - |03Couldn't write the JSON document to standard output\r\n");
    failure::StopOnFailure(platform::FailureNumberFromErrno(error, platform::FileOperation::kWrite),
                           kWriteStdout);
  }
}

}  // namespace driver
