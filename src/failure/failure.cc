#include "failure/failure.h"

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/help_screen.h"
#include "console/pipe_writer.h"
#include "console/video_adapter.h"
#include "platform/host.h"

namespace failure {
namespace {

// The help screen fills rows 1-17; the message starts in row 18.
constexpr int kRowAboveMessage = 17;

void (*exit_cleanup)() = nullptr;

void RunExitCleanup() {
  void (*cleanup)() = exit_cleanup;
  exit_cleanup = nullptr;  // a failure inside the cleanup must not loop
  if (cleanup != nullptr) cleanup();
}

void AppendHex4(std::uint16_t value, std::string* out) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kDigits[(value >> shift) & 0x0F]);
}

}  // namespace

void FatalError(const text::ShortString& message) {
  console::ClearScreen();
  console::ShowScreenImage(console::HelpScreenImage.data() + console::kHelpScreenHeaderBytes,
                           console::kHelpScreenBytes);
  console::GotoXY(1, kRowAboveMessage);
  // The joined text is a ShortString: past 255 characters the closing line
  // break goes first, then the end of the message.
  console::WritePiped(text::ShortString("\r\n") + message + "\r\n");
  EndRun(1);
}

void SetExitCleanup(void (*cleanup)()) { exit_cleanup = cleanup; }

void StopOnFailure(std::uint8_t number, Site site) {
  // A keyboard break or a request to terminate ends the file operation that
  // was waiting (or about to start) with a failure: the run ends as the
  // break does, not with a runtime error.
  console::CheckKeyboardBreak();
  RunExitCleanup();
  console::StopConsole();
  std::string line = "Runtime error ";
  line.push_back(static_cast<char>('0' + number / 100));
  line.push_back(static_cast<char>('0' + number / 10 % 10));
  line.push_back(static_cast<char>('0' + number % 10));
  line += " at ";
  AppendHex4(static_cast<std::uint16_t>(site.subsystem), &line);
  line.push_back(':');
  AppendHex4(site.call, &line);
  // The transcript off a terminal has LF line ends throughout.
  line += console::OnTerminal() ? ".\r\n" : ".\n";
  platform::Proc().WriteStdout(line);
  platform::Proc().Exit(number);
  std::abort();  // Exit never returns; the compiler cannot see through the seam
}

void EndRun(int code) {
  RunExitCleanup();
  console::StopConsole();
  platform::Proc().Exit(code);
  std::abort();
}

}  // namespace failure
