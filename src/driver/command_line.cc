#include "driver/command_line.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/help_screen.h"
#include "console/pipe_writer.h"
#include "console/video_adapter.h"
#include "driver/version.h"
#include "failure/failure.h"
#include "platform/host.h"

namespace driver {

bool TakeStrictOption(int* argc, const char* const** argv) {
  if (*argc < 2 || std::string_view((*argv)[1]) != "--strict") return false;
  // The option becomes argv[0], which nothing reads (the program's path
  // comes from the host).
  --*argc;
  ++*argv;
  return true;
}

Mode ChooseMode(int argc, const char* const* argv) {
  if (argc == 2) {
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h" || arg == "/?") return Mode::kHelp;
    if (arg == "--version") return Mode::kVersion;
  }
  if (argc == 3 && std::string_view(argv[1]) == "--check") return Mode::kCheck;
  return Mode::kRun;
}

void ShowUsage() {
  console::ClearScreen();
  console::ShowScreenImage(console::HelpScreenImage.data() + console::kHelpScreenHeaderBytes,
                           console::kHelpScreenBytes);
  // Below the help screen, where an error message would stand.
  console::GotoXY(1, 17);
  // One WritePiped a line: each text is a ShortString of 255 characters.
  console::WritePiped(
      "\r\n|09\xFE |11Usage   - |15tnbul RUNCFG          |03write the bulletins that RUNCFG "
      "names\r\n");
  console::WritePiped(
      "            |15tnbul --strict RUNCFG |03the same; exit 10 if it skipped anything\r\n");
  console::WritePiped(
      "            |15tnbul --check RUNCFG  |03explain what a run would do; write nothing\r\n");
  console::WritePiped("            |15tnbul --version       |03show the version\r\n");
  console::WritePiped("            |15tnbul --help          |03show this screen\r\n");
  console::WritePiped("            |03The manual tells the rest: |15man tnbul|07\r\n");
  failure::EndRun(0);
}

void ShowVersion() {
  platform::Proc().WriteStdout(std::string("tnbul ") + kProjectVersion + " (TNBUL v1.00)\n");
  failure::EndRun(0);
}

}  // namespace driver
