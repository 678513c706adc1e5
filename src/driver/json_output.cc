#include "driver/json_output.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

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
  explicit OutputOnStandardError(platform::Process& host) : host_(host) {}

  bool StdoutIsTerminal() override { return false; }
  void WriteStdout(std::string_view bytes) override { host_.WriteStderr(bytes); }
  // What is written here ends on standard error, so callers learn of no standard output failure;
  // WriteJson asks the host's process instead.
  int StdoutError() override { return 0; }
  void WriteStderr(std::string_view bytes) override { host_.WriteStderr(bytes); }
  int ReadStdin(void* buffer, std::size_t n, std::size_t* got) override {
    return host_.ReadStdin(buffer, n, got);
  }
  void InstallBreakHandler() override { host_.InstallBreakHandler(); }
  bool BreakRequested() override { return host_.BreakRequested(); }
  bool TerminationRequested() override { return host_.TerminationRequested(); }
  [[noreturn]] void Exit(int code) override {
    host_.Exit(code);
    std::abort();  // Exit never returns; the compiler cannot see through the seam
  }

 private:
  platform::Process& host_;
};

}  // namespace

void KeepStandardOutputForJson() {
  RunState& run = TheRun();
  if (run.JsonStandIn != nullptr) return;
  run.JsonStdout = &platform::Proc();
  run.JsonStandIn = std::make_unique<OutputOnStandardError>(platform::Proc());
  platform::CurrentHost().process = run.JsonStandIn.get();
}

void GiveBackStandardOutput() {
  RunState& run = TheRun();
  if (run.JsonStandIn == nullptr) return;
  if (&platform::Proc() == run.JsonStandIn.get()) platform::CurrentHost().process = run.JsonStdout;
  run.JsonStandIn.reset();
  run.JsonStdout = nullptr;
}

void WriteJson(const std::string& target, const stats::PassCounts& counts) {
  bulletin::JsonHead head;
  const platform::Date today = platform::Time().Today();
  const platform::TimeOfDay now = platform::Time().Now();
  char made[64];
  // Zero padding keeps the width fixed: hour 7, minute 5 ends the stamp with T07:05.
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
  platform::Process& out = TheRun().JsonStdout != nullptr ? *TheRun().JsonStdout : platform::Proc();
  out.WriteStdout(document);
  // WriteStdout returns nothing, so the error is fetched afterwards.
  if (const int error = out.StdoutError()) {
    console::WritePiped(
        "|09\xFE |11ERROR   - |03Couldn't write the JSON document to standard output\r\n");
    failure::StopOnFailure(platform::FailureNumberFromErrno(error, platform::FileOperation::kWrite),
                           kWriteStdout);
  }
}

}  // namespace driver
