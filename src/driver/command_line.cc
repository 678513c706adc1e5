/*
 * Turns the arguments into a CommandLine and prints the usage and version screens, which end the
 * program without a run. ReadCommandLine only records a mode, the option values and what is left
 * over; it reports no error itself, so the caller has to act on the mode and on the number of
 * entries in rest. ShowUsage and ShowVersion finish through failure::EndRun and do not return.
 */
#include "driver/command_line.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/help_screen.h"
#include "console/pipe_writer.h"
#include "driver/version.h"
#include "failure/failure.h"
#include "platform/host.h"

namespace driver {

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // Entry 0 stands for the program even when argc is 0. The entries are argv's own pointers, not
  // copies, so argv must outlive the result.
  line.rest.push_back(argc > 0 ? argv[0] : "tnbul");
  int next = 1;
  if (argc == 2) {
    const std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h" || arg == "/?") line.mode = Mode::kHelp;
    if (arg == "--version") line.mode = Mode::kVersion;
    // An option without its RunConfig: no RunConfig is called --check.
    if (arg == "--check" || arg == "--strict" || arg == "--since" || arg == "--json")
      line.mode = Mode::kUsageError;
  } else {
    // The last argument is never taken as an option, being the place of the RunConfig. With
    // --strict --since OLD CFG argc is 5: next goes 1, 2, 4 and the loop stops, leaving CFG. With
    // only --since OLD, next + 2 < argc fails and both words stay in rest.
    while (next + 1 < argc) {
      const std::string_view arg = argv[next];
      if (arg == "--check" && line.mode != Mode::kCheck) {
        line.mode = Mode::kCheck;
        next += 1;
      } else if (arg == "--strict" && !line.strict) {
        line.strict = true;
        next += 1;
      } else if (arg == "--since" && !line.since && next + 2 < argc) {
        line.since = argv[next + 1];
        next += 2;
      } else if (arg == "--json" && !line.json && next + 2 < argc) {
        line.json = argv[next + 1];
        next += 2;
      } else {
        break;
      }
    }
  }
  for (int i = next; i < argc; ++i) line.rest.push_back(argv[i]);
  return line;
}

void ShowUsage(int exit_code) {
  console::ClearScreen();
  console::ShowHelpScreen();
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
  // The options share a line: one more would scroll the help screen.
  console::WritePiped(
      "            |15  --since OLD --json F |03the period since OLD; the tables as JSON "
      "too\r\n");
  console::WritePiped("            |15tnbul --version       |03show the version\r\n");
  console::WritePiped("            |15tnbul --help          |03show this screen\r\n");
  console::WritePiped("            |03The manual tells the rest: |15man tnbul|07\r\n");
  failure::EndRun(exit_code);
}

void ShowVersion() {
  platform::Proc().WriteStdout(std::string("tnbul ") + kProjectVersion + " (TNBUL v1.00)\n");
  failure::EndRun(0);
}

}  // namespace driver
