#include "failure/failure.h"

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/help_screen.h"
#include "console/pipe_writer.h"
#include "failure/failure_words.h"
#include "platform/host.h"

namespace failure {
namespace {

// The help screen fills rows 1-17; the message starts in row 18.
constexpr int kRowAboveMessage = 17;

ClosingState* closing = nullptr;

// The line end of everything written after the console stopped.
const char* LineEnd() { return console::OnTerminal() ? "\r\n" : "\n"; }

void AppendHex4(std::uint16_t value, std::string* out) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kDigits[(value >> shift) & 0x0F]);
}

}  // namespace

void FatalError(const text::ShortString& message) {
  DoWorkBeforeStop();
  console::ClearScreen();
  console::ShowHelpScreen();
  console::GotoXY(1, kRowAboveMessage);
  // The joined text is a ShortString: past 255 characters the closing line
  // break goes first, then the end of the message.
  console::WritePiped(text::ShortString("\r\n") + message + "\r\n");
  EndRun(1);
}

ClosingState& Closing() { return *closing; }

void UseClosingState(ClosingState& state) { closing = &state; }

void AddClosingLine(std::string line) { closing->Lines.push_back(std::move(line)); }

void SetBeforeStop(void (*work)(void*), void* of) {
  closing->BeforeStop = work;
  closing->BeforeStopOf = of;
}

void DoWorkBeforeStop() {
  // A failure of the work stops the run in its place, and finds nothing
  // left to do.
  void (*const work)(void*) = closing->BeforeStop;
  closing->BeforeStop = nullptr;
  if (work != nullptr) work(closing->BeforeStopOf);
}

void StopOnFailure(std::uint8_t number, Site site) {
  // A keyboard break or a request to terminate ends the file operation that
  // was waiting (or about to start) with a failure: the run ends as the
  // break does, not with a runtime error.
  console::CheckKeyboardBreak();
  DoWorkBeforeStop();
  throw RunStop{number, true, site};
}

void EndRun(int code) { throw RunStop{code, false, {}}; }

void CloseOutput() {
  console::StopConsole();
  std::string out;
  if (!console::OnTerminal()) {
    for (const std::string& line : closing->Lines) out += line + "\n";
  }
  closing->Lines.clear();
  if (!out.empty()) platform::Proc().WriteStdout(out);
}

int EndOfRun(const RunStop& stop) {
  CloseOutput();
  if (!stop.failed) return stop.code;
  // A failure's code is its failure number, 1-255.
  std::string line = RuntimeErrorText(static_cast<std::uint8_t>(stop.code)) + " at ";
  AppendHex4(static_cast<std::uint16_t>(stop.site.subsystem), &line);
  line.push_back(':');
  AppendHex4(stop.site.call, &line);
  // The transcript off a terminal has LF line ends throughout.
  line += std::string(".") + LineEnd();
  platform::Proc().WriteStdout(line);
  return stop.code;
}

}  // namespace failure
