// The command line of the real binary: --help, -h and /? show the help
// screen with the usage lines, --version one line; everything else is a
// RunConfig name as it always was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/version.h"
#include "faults/real_run.h"

namespace driver {
namespace {

TEST(CommandLineTest, ConventionsAndRunConfigNames) {
  const std::string version = std::string("tnbul ") + kProjectVersion + " (TNBUL v1.00)\n";
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
    std::string shown;      // in the output
    std::string not_shown;  // absent from it ("" for no check)
  } cases[] = {
      {{"--help"}, 0, "\xE2\x96\xA0 Usage   - tnbul RUNCFG", "ERROR"},
      {{"-h"}, 0, "\xE2\x96\xA0 Usage   - tnbul RUNCFG", "ERROR"},
      {{"/?"}, 0, "\xE2\x96\xA0 Usage   - tnbul RUNCFG", "ERROR"},
      {{"--version"}, 0, version, "Syntax"},
      // Any other spelling is a RunConfig name, upper-cased as ever.
      {{"--HELP"}, 1, "Couldn't find --HELP\n", "Usage"},
      {{"-help"}, 1, "Couldn't find -HELP\n", "Usage"},
      {{"--version", "RUN.CFG"}, 1, "Invalid number of command line parameters\n", "tnbul 1"},
      {{"--help", "RUN.CFG"}, 1, "Invalid number of command line parameters\n", "Usage"},
      {{"run.cfg"}, 0, "Done.", "Usage"},
      // Options come before the RunConfig, each once; alone, an option is
      // a usage error.
      {{"--since"}, 1, "Usage", "Couldn't find"},
      {{"--json"}, 1, "Usage", "Couldn't find"},
      {{"--since", "run.cfg"}, 1, "Invalid number of command line parameters\n", "Done."},
      {{"--since", "BOARD/USERS.DAT", "--since", "BOARD/USERS.DAT", "run.cfg"},
       1,
       "Invalid number of command line parameters\n",
       "Done."},
      {{"run.cfg", "--since", "BOARD/USERS.DAT"},
       1,
       "Invalid number of command line parameters\n",
       "Done."},
      {{"--since", "BOARD/USERS.DAT", "run.cfg"}, 0, "Done.", "Usage"},
      {{"--since", "BOARD/USERS.DAT", "--check", "run.cfg"},
       0,
       "period: since BOARD/USERS.DAT",
       "Done."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    faults::Workspace w;
    const faults::RunResult result = w.Run(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << result.out;
    EXPECT_NE(result.out.find(c.shown), std::string::npos) << result.out;
    if (!c.not_shown.empty()) {
      EXPECT_EQ(result.out.find(c.not_shown), std::string::npos) << result.out;
    }
    EXPECT_EQ(result.err, "");
  }
}

TEST(CommandLineTest, VersionAloneAndUsageBelowTheHelpScreen) {
  faults::Workspace w;
  const faults::RunResult result = w.Run({"--version"});
  EXPECT_EQ(result.out, std::string("tnbul ") + kProjectVersion + " (TNBUL v1.00)\n");
  // The help screen fills rows 1-17; the usage lines follow from row 18.
  const faults::RunResult help = w.Run({"--help"});
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (std::size_t end; (end = help.out.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(help.out.substr(start, end - start));
  ASSERT_GE(rows.size(), 21u) << help.out;
  EXPECT_EQ(rows[17].rfind("\xE2\x96\xA0 Usage   - tnbul RUNCFG", 0), 0u) << rows[17];
  EXPECT_NE(rows[1].find("TNBUL v1.00"), std::string::npos);
}

}  // namespace
}  // namespace driver
