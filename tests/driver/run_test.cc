// Whole runs of the program on the fake host: the command line, RunConfig
// lines 1 and 2, the fatal errors and a complete run.
#include "driver/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "bbsdata/homedir.h"
#include "bbsdata/userfile.h"
#include "boardwriter/boardwriter.h"
#include "console/console.h"
#include "fakes/fake_host.h"
#include "support/screen_cell.h"

namespace {

// The bytes of one screen row, trailing blanks cut.
std::string RowText(int row) {
  std::string text;
  for (int column = 1; column <= console::kColumns; ++column) {
    text.push_back(
        static_cast<char>(testsupport::CellAt(console::TheScreen(), column, row).character));
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::uint8_t AttributeAt(int column, int row) {
  return testsupport::CellAt(console::TheScreen(), column, row).attribute;
}

constexpr char kSmallBoard[] = R"(
[system]
DataDir = "/srv/bbs/"
[user]
Name = "anna karenina"
StatP = 7
LevelS = 30
[user]
Name = "boris"
StatP = 9
LevelS = 10
)";

class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    // A run that ended early leaves its state behind, as a real process
    // would; the next run starts afresh on a new fake disk.
    driver::ResetRun();
  }

  // Runs the program with the arguments; returns its exit code.
  int Run(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv = {"tnbul"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return driver::RunProgram(static_cast<int>(argv.size()), argv.data());
  }

  // Writes the board of a description into a fake directory.
  void AddBoard(const std::string& dir, const std::string& description) {
    AddBoardTo(&host_, dir, description);
  }
  static void AddBoardTo(fakes::FakeHost* host, const std::string& dir,
                         const std::string& description) {
    std::string error;
    boardwriter::Board board = boardwriter::ParseBoard(description, &error);
    ASSERT_EQ(error, "");
    host->files.AddFile(dir + "/TARNOVEL.DAT", boardwriter::AsString(board.system));
    host->files.AddFile(dir + "/USERS.DAT", boardwriter::AsString(board.users));
  }

  // A fresh run on host's disk: the small board in board_dir, top.tpl and
  // run.cfg in the working directory.
  static void FreshRunOn(fakes::FakeHost* host, const std::string& board_dir,
                         const std::string& top_template, const std::string& run_config) {
    driver::ResetRun();
    AddBoardTo(host, board_dir, kSmallBoard);
    host->files.AddFile("/home/sysop/top.tpl", top_template);
    host->files.AddFile("/home/sysop/run.cfg", run_config);
  }

  fakes::FakeHost host_;
};

TEST_F(RunTest, WrongArgumentCountShowsHelpAndMessageInRow18) {
  for (auto arguments : {std::initializer_list<const char*>{},
                         std::initializer_list<const char*>{"A.CFG", "B.CFG"}}) {
    EXPECT_EQ(Run(arguments), 1);
    EXPECT_EQ(RowText(2).substr(0, 30), "\xB2 TNBUL v1.00 - Tarnovel Top U");
    EXPECT_EQ(RowText(18), "\xFE ERROR   - Invalid number of command line parameters");
    EXPECT_EQ(AttributeAt(1, 18), 0x09);
    EXPECT_EQ(AttributeAt(3, 18), 0x0B);
    EXPECT_EQ(AttributeAt(13, 18), 0x03);
    EXPECT_EQ(console::TheScreen().cursor_row, 19);
    EXPECT_EQ(console::TheScreen().cursor_column, 1);
  }
}

TEST_F(RunTest, MissingRunConfigIsNamedUpperCasedWithoutSpaces) {
  EXPECT_EQ(Run({"run cfg.txt"}), 1);
  EXPECT_EQ(RowText(18), "\xFE ERROR   - Couldn't find RUNCFG.TXT");
}

TEST_F(RunTest, MissingTarnovelDatNamesTheHomeDirectory) {
  host_.files.AddFile("/home/sysop/run.cfg", "S10\r\n\r\n");
  EXPECT_EQ(Run({"run.cfg"}), 1);
  // No variable is set and the fake root holds no TARNOVEL.DAT, so the home
  // directory is the program's own.
  EXPECT_EQ(RowText(18), "\xFE ERROR   - Couldn't find /opt/tnbul/bin/TARNOVEL.DAT");
}

TEST_F(RunTest, Line2ReplacesTheHomeDirectoryUpperCasedWithABackslash) {
  host_.environment.variables["TNBUL_DRIVE_C"] = "/mnt/c";
  host_.files.AddDirectory("/mnt/c/bbs");
  host_.files.AddFile("/home/sysop/run.cfg", "S10\r\n c:\\bbs \r\n");
  EXPECT_EQ(Run({"run.cfg"}), 1);
  EXPECT_EQ(bbsdata::Board().HomeDir, "C:\\BBS\\");
  EXPECT_EQ(RowText(18), "\xFE ERROR   - Couldn't find C:\\BBS\\TARNOVEL.DAT");
}

// Line 2 replaces the answer of the search for TARNOVEL.DAT, so the search
// is not made: a place the variables name that cannot be listed stops
// nothing.
TEST_F(RunTest, Line2SparesTheSearchOfTheVariables) {
  AddBoard("/srv/bbs", kSmallBoard);
  host_.files.AddDirectory("/srv/locked");
  host_.files.SetUnreadable("/srv/locked");
  host_.environment.variables["TARNOVEL"] = "/srv/locked";
  host_.files.AddFile("/home/sysop/run.cfg", "S20\r\n/srv/bbs\r\n");
  EXPECT_EQ(Run({"run.cfg"}), 0);
  EXPECT_EQ(driver::TheRun().BoardSearch.count, 0);
}

TEST_F(RunTest, InclusionLineIsKeptExactlyAsRead) {
  AddBoard("/srv/bbs", kSmallBoard);
  host_.files.AddFile("/home/sysop/run.cfg", "  s20 & gf \r\n/srv/bbs\r\n");
  EXPECT_EQ(Run({"run.cfg"}), 0);
  EXPECT_EQ(driver::TheRun().InclusionAcs, "  s20 & gf ");
}

TEST_F(RunTest, CompleteRunWritesTheBulletinAndEndsWithDone) {
  AddBoard("/srv/bbs", kSmallBoard);
  host_.files.AddFile("/home/sysop/top.tpl", "1st ~PN01{10|\r\n2nd ~PN02}08|\r\n");
  host_.files.AddFile("/home/sysop/run.cfg", "S20\r\n/srv/bbs\r\n; comment\r\ntop.tpl top.txt\r\n");
  EXPECT_EQ(Run({"run.cfg"}), 0);
  EXPECT_EQ(host_.files.Contents("/home/sysop/TOP.TXT"), "1st Anna Karen|\r\n2nd   <none>|\r\n");
  EXPECT_EQ(RowText(7), "Building statistics [100%]");
  EXPECT_EQ(RowText(9), "Created: TOP.TXT");
  EXPECT_EQ(RowText(12), "Done.");
  EXPECT_EQ(AttributeAt(1, 12), 0x0A);
  EXPECT_EQ(console::CurrentAttribute(), 0x07);
}

TEST_F(RunTest, EmptyRunConfigRanksEveryoneAndWritesNothing) {
  host_.environment.variables["TARNOVEL"] = "/srv/bbs";
  AddBoard("/srv/bbs", kSmallBoard);
  host_.files.AddFile("/home/sysop/run.cfg", "");
  EXPECT_EQ(Run({"run.cfg"}), 0);
  EXPECT_EQ(bbsdata::Board().HomeDir, "/srv/bbs\\");
  EXPECT_EQ(RowText(11), "Done.");
}

TEST_F(RunTest, ShortSystemFileStopsWithFailure100) {
  host_.files.AddFile("/srv/bbs/TARNOVEL.DAT", std::string(9470, '\0'));
  host_.files.AddFile("/home/sysop/run.cfg", "\r\n/srv/bbs\r\n");
  EXPECT_EQ(Run({"run.cfg"}), 100);
  EXPECT_NE(host_.process.stdout_bytes.find("Runtime error 100 at 0002:"), std::string::npos)
      << host_.process.stdout_bytes;
}

TEST_F(RunTest, KeyboardBreakEndsWith255AfterTheNextConsoleWrite) {
  AddBoard("/srv/bbs", kSmallBoard);
  host_.files.AddFile("/home/sysop/run.cfg", "\r\n/srv/bbs\r\n");
  host_.process.break_requested = true;
  EXPECT_EQ(Run({"run.cfg"}), 255);
  // The file calls fail once the break is requested (the RunConfig is not
  // found), and the first console write, the message saying so, notices it.
  EXPECT_EQ(RowText(1), "^C");
  EXPECT_EQ(RowText(2), "");
}

// After the transcript: every place the start-up search tried, in order,
// with each variable's value, and how to point the run at the board.
TEST_F(RunTest, MissingTarnovelDatListsEveryPlaceTriedAfterTheTranscript) {
  host_.files.AddDirectory("/srv/old");
  host_.files.AddDirectory("/opt/tnbul/bin");
  host_.environment.variables["TARNOVEL"] = "/srv/old";
  host_.environment.variables["TN"] = "";
  host_.files.AddFile("/home/sysop/run.cfg", "S10\r\n\r\n");
  EXPECT_EQ(Run({"run.cfg"}), 1);
  EXPECT_EQ(RowText(18), "\xFE ERROR   - Couldn't find /opt/tnbul/bin/TARNOVEL.DAT");
  const std::string& out = host_.process.stdout_bytes;
  const std::string lines =
      "TARNOVEL.DAT was not found in any place tried, in this order:\n"
      "  1. TARNOVEL=/srv/old: /srv/old\\TARNOVEL.DAT (no /srv/old/TARNOVEL.DAT)\n"
      "  2. TN (set, empty): \\TARNOVEL.DAT (no /TARNOVEL.DAT)\n"
      "  3. BBS (unset): \\TARNOVEL.DAT (no /TARNOVEL.DAT)\n"
      "  4. the program's own directory: /opt/tnbul/bin/TARNOVEL.DAT "
      "(no /opt/tnbul/bin/TARNOVEL.DAT)\n"
      "To fix it, put the directory that holds TARNOVEL.DAT on line 2 of RUN.CFG, or set "
      "TARNOVEL=DIR.\n";
  ASSERT_GE(out.size(), lines.size()) << out;
  EXPECT_EQ(out.substr(out.size() - lines.size()), lines) << out;
  // The screen's rows come first, unchanged.
  EXPECT_NE(out.find("Couldn't find /opt/tnbul/bin/TARNOVEL.DAT\n"), std::string::npos) << out;
}

TEST_F(RunTest, MissingTarnovelDatFromLine2SaysTheVariablesWereNotUsed) {
  host_.files.AddDirectory("/srv/bbs");
  host_.environment.variables["TARNOVEL"] = "/srv/elsewhere";
  host_.files.AddFile("/home/sysop/run.cfg", "S10\r\n/srv/bbs\r\n");
  EXPECT_EQ(Run({"run.cfg"}), 1);
  const std::string& out = host_.process.stdout_bytes;
  const std::string lines =
      "TARNOVEL.DAT was looked for only where line 2 of RUN.CFG names: /SRV/BBS\\TARNOVEL.DAT "
      "(no /srv/bbs/TARNOVEL.DAT); the variables TARNOVEL, TN and BBS are not used then.\n"
      "To fix it, put the directory that holds TARNOVEL.DAT on line 2 of RUN.CFG, or leave line 2 "
      "empty and set TARNOVEL=DIR.\n";
  ASSERT_GE(out.size(), lines.size()) << out;
  EXPECT_EQ(out.substr(out.size() - lines.size()), lines) << out;
}

TEST_F(RunTest, OnATerminalNothingFollowsTheScreen) {
  host_.process.is_terminal = true;
  host_.environment.variables["TERM"] = "xterm";
  host_.files.AddFile("/home/sysop/run.cfg", "S10\r\n\r\n");
  EXPECT_EQ(Run({"run.cfg"}), 1);
  EXPECT_EQ(host_.process.stdout_bytes.find("places tried"), std::string::npos);
}

// --strict: what a scheduled run must not pass over in silence. The run
// writes what it can, then ends with 10; a run that ranks nobody replaces
// no bulletin. Without it the same runs end with 0.
TEST_F(RunTest, StrictEndsWith10ForSkippedLinesMissingTemplatesAndNobodyRanked) {
  struct Case {
    const char* name;
    std::string run_config;
    int plain_exit;
    int strict_exit;
    std::string strict_line;       // the line after the transcript
    const char* top_after_strict;  // TOP.TXT after the strict run
    std::string detail;            // after the transcript without --strict too
  } cases[] = {
      {"a clean run", "S20\r\n/srv/bbs\r\ntop.tpl top.txt\r\n", 0, 0, "", "Anna Karenina\r\n", ""},
      {"a pair separated by a Tab", "S20\r\n/srv/bbs\r\ntop.tpl top.txt\r\ntop.tpl\tcall.txt\r\n",
       0, 10, "--strict: 1 pair line(s) named no template and bulletin separated by a blank",
       "Anna Karenina\r\n",
       "RUN.CFG line 4 skipped: \"TOP.TPL\tCALL.TXT\" names no template and bulletin separated "
       "by a blank\n"},
      {"a template that is not there",
       "S20\r\n/srv/bbs\r\nnone.tpl call.txt\r\ntop.tpl top.txt\r\n", 0, 10,
       "--strict: 1 template(s) not found, their bulletins not written", "Anna Karenina\r\n",
       "RUN.CFG line 3: template NONE.TPL not found (NONE.TPL), so CALL.TXT was not written\n"},
      {"nobody ranked", "S200\r\n/srv/bbs\r\ntop.tpl top.txt\r\n", 0, 10,
       "--strict: no user met the inclusion condition, so no bulletin was replaced", "previous\r\n",
       "No user met the inclusion condition (line 1 of RUN.CFG).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool strict : {false, true}) {
      fakes::FakeHost host;  // a fresh disk for each run
      FreshRunOn(&host, "/srv/bbs", "~PN01\r\n", c.run_config);
      host.files.AddFile("/home/sysop/TOP.TXT", "previous\r\n");
      if (strict) {
        EXPECT_EQ(Run({"--strict", "run.cfg"}), c.strict_exit);
        EXPECT_EQ(host.files.Contents("/home/sysop/TOP.TXT"), c.top_after_strict);
        const std::string& out = host.process.stdout_bytes;
        if (c.strict_line.empty()) {
          EXPECT_EQ(out.find("--strict"), std::string::npos) << out;
        } else {
          const std::size_t done = out.find("Done.\n");
          ASSERT_NE(done, std::string::npos) << out;
          EXPECT_NE(out.find(c.detail + c.strict_line + "\n", done), std::string::npos) << out;
        }
      } else {
        EXPECT_EQ(Run({"run.cfg"}), c.plain_exit);
        const std::string& out = host.process.stdout_bytes;
        EXPECT_EQ(out.find("--strict"), std::string::npos);
        EXPECT_NE(out.find("Done.\n" + c.detail), std::string::npos) << out;
      }
    }
  }
}

// Nobody ranked is the pass's count, not an empty table: ranked users who
// have posted nothing leave table P empty, and that run is a good one.
TEST_F(RunTest, StrictWritesTheBulletinsOfRankedUsersWhoseCountsAreZero) {
  AddBoard("/srv/bbs", R"(
[system]
DataDir = "/srv/bbs/"
[user]
Name = "anna karenina"
LevelS = 30
)");
  host_.files.AddFile("/home/sysop/top.tpl", "~PN01\r\n");
  host_.files.AddFile("/home/sysop/TOP.TXT", "previous\r\n");
  host_.files.AddFile("/home/sysop/run.cfg", "S20\r\n/srv/bbs\r\ntop.tpl top.txt\r\n");
  EXPECT_EQ(Run({"--strict", "run.cfg"}), 0);
  EXPECT_NE(host_.files.Contents("/home/sysop/TOP.TXT"), "previous\r\n");
  const std::string& out = host_.process.stdout_bytes;
  EXPECT_EQ(out.find("No user met"), std::string::npos) << out;
  EXPECT_EQ(out.find("--strict"), std::string::npos) << out;
}

// --strict is an option like the others: before the RunConfig, once, in
// any order among them; alone it is a usage error, as --check is.
TEST_F(RunTest, StrictGoesAmongTheOptionsBeforeTheRunConfig) {
  struct Case {
    std::vector<const char*> arguments;
    int exit_code;
    const char* row18;  // "" for a run that went through
  } cases[] = {
      {{"--since", "/srv/bbs/USERS.DAT", "--strict", "run.cfg"}, 10, ""},
      {{"--strict", "--since", "/srv/bbs/USERS.DAT", "run.cfg"}, 10, ""},
      {{"--strict", "--strict", "run.cfg"},
       1,
       "\xFE ERROR   - Invalid number of command line parameters"},
      {{"run.cfg", "--strict"}, 1, "\xFE ERROR   - Invalid number of command line parameters"},
      {{"--strict"},
       1,
       "\xFE Usage   - tnbul RUNCFG          write the bulletins that RUNCFG names"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    fakes::FakeHost host;
    driver::ResetRun();
    AddBoardTo(&host, "/srv/bbs", kSmallBoard);
    host.files.AddFile("/home/sysop/run.cfg", "S200\r\n/srv/bbs\r\n");  // ranks nobody
    EXPECT_EQ(Run(c.arguments), c.exit_code);
    if (c.row18[0] != '\0') {
      EXPECT_EQ(RowText(18), c.row18);
    }
  }
}

// Off a terminal a file failure comes again after the transcript, whole, with
// where the file's name came from; the screen keeps its message as it was.
TEST_F(RunTest, AFileFailureSaysWhereItsNameCameFromAfterTheTranscript) {
  const std::string board = "/srv/bbs";
  const std::string short_system_file(100, '\0');
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    std::string run_config;
    std::function<void(fakes::FakeHost&)> arrange;
    std::string failure;  // the line up to its origin
    std::string origin;
  } cases[] = {
      {"a template that cannot be read",
       {"run.cfg"},
       "S20\r\n/srv/bbs\r\ntop.tpl top.txt\r\n",
       [](fakes::FakeHost& host) { host.files.FailReadsFrom("/home/sysop/top.tpl", 0, EIO); },
       "Read fault: TOP.TPL (top.tpl)",
       "line 3 of RUN.CFG (the template)"},
      {"a bulletin in no directory, after a comment line",
       {"run.cfg"},
       "S20\r\n/srv/bbs\r\n; comment\r\ntop.tpl nowhere\\top.txt\r\n",
       [](fakes::FakeHost&) {},
       "Path not found: NOWHERE\\TOP.TXT (NOWHERE)",
       "line 4 of RUN.CFG (the bulletin)"},
      {"no USERS.DAT in DataDir",
       {"run.cfg"},
       "S20\r\n/srv/bbs\r\n",
       [](fakes::FakeHost& host) {
         AddBoardTo(&host, "/srv/bbs", "[system]\nDataDir = \"/srv/data/\"\n");
         host.files.AddDirectory("/srv/data");
       },
       "File not found: /srv/data/USERS.DAT (/srv/data/USERS.DAT)",
       "DataDir of /SRV/BBS\\TARNOVEL.DAT"},
      {"a short CONFRENC.DAT in DataDir",
       {"run.cfg"},
       "S20&CA\r\n/srv/bbs\r\n",
       [](fakes::FakeHost& host) { host.files.AddFile("/srv/bbs/CONFRENC.DAT", "short"); },
       "Read past the end of the file: /srv/bbs/CONFRENC.DAT (/srv/bbs/CONFRENC.DAT)",
       "DataDir of /SRV/BBS\\TARNOVEL.DAT"},
      {"a short TARNOVEL.DAT named by line 2",
       {"run.cfg"},
       "S20\r\n/srv/bbs\r\n",
       [&](fakes::FakeHost& host) {
         host.files.AddFile("/srv/bbs/TARNOVEL.DAT", short_system_file);
       },
       "Read past the end of the file: /SRV/BBS\\TARNOVEL.DAT (/srv/bbs/TARNOVEL.DAT)",
       "line 2 of RUN.CFG"},
      {"a short TARNOVEL.DAT found by TARNOVEL",
       {"run.cfg"},
       "S20\r\n\r\n",
       [&](fakes::FakeHost& host) {
         host.environment.variables["TARNOVEL"] = "/srv/bbs";
         host.files.AddFile("/srv/bbs/TARNOVEL.DAT", short_system_file);
       },
       "Read past the end of the file: /srv/bbs\\TARNOVEL.DAT (/srv/bbs/TARNOVEL.DAT)",
       "the variable TARNOVEL (/srv/bbs)"},
      {"a short TARNOVEL.DAT found by BBS",
       {"run.cfg"},
       "S20\r\n\r\n",
       [&](fakes::FakeHost& host) {
         host.environment.variables["BBS"] = "/srv/bbs";
         host.files.AddFile("/srv/bbs/TARNOVEL.DAT", short_system_file);
       },
       "Read past the end of the file: /srv/bbs\\TARNOVEL.DAT (/srv/bbs/TARNOVEL.DAT)",
       "the variable BBS (/srv/bbs)"},
      {"a short TARNOVEL.DAT beside the program",
       {"run.cfg"},
       "S20\r\n\r\n",
       [&](fakes::FakeHost& host) {
         host.files.AddFile("/opt/tnbul/bin/TARNOVEL.DAT", short_system_file);
       },
       "Read past the end of the file: /opt/tnbul/bin/TARNOVEL.DAT (/opt/tnbul/bin/TARNOVEL.DAT)",
       "the program's own directory (TARNOVEL, TN and BBS lead to no TARNOVEL.DAT)"},
      {"a RunConfig that cannot be read",
       {"run.cfg"},
       "S20\r\n/srv/bbs\r\n",
       [](fakes::FakeHost& host) { host.files.FailReadsFrom("/home/sysop/run.cfg", 0, EIO); },
       "Read fault: RUN.CFG (run.cfg)",
       "the command line (the RunConfig)"},
      {"no OLDFILE",
       {"--since", "/srv/bbs/USERS.OLD", "run.cfg"},
       "S20\r\n/srv/bbs\r\n",
       [](fakes::FakeHost&) {},
       "File not found: /srv/bbs/USERS.OLD (/srv/bbs/USERS.OLD)",
       "the command line (--since OLDFILE)"},
      {"a --json FILE in no directory",
       {"--json", "nowhere/top.json", "run.cfg"},
       "S20\r\n/srv/bbs\r\n",
       [](fakes::FakeHost&) {},
       "Path not found: nowhere/top.json (nowhere)",
       "the command line (--json FILE)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeHost host;
    FreshRunOn(&host, board, "~PN01\r\n", c.run_config);
    c.arrange(host);
    EXPECT_NE(Run(c.arguments), 0);
    const std::string& out = host.process.stdout_bytes;
    const std::string line = c.failure + "; the name comes from " + c.origin + "\n";
    const std::size_t report = out.rfind("Runtime error ");
    ASSERT_NE(report, std::string::npos) << out;
    ASSERT_GE(report, line.size()) << out;
    EXPECT_EQ(out.substr(report - line.size(), line.size()), line) << out;
    // The screen's own message has no origin.
    for (int row = 1; row <= console::kRows; ++row) {
      EXPECT_EQ(RowText(row).find("comes from"), std::string::npos) << RowText(row);
    }
  }
}

// On a terminal the screen is all there is: no line follows it.
TEST_F(RunTest, OnATerminalAFileFailureSaysNothingMore) {
  host_.process.is_terminal = true;
  host_.environment.variables["TERM"] = "xterm";
  AddBoard("/srv/bbs", kSmallBoard);
  host_.files.AddFile("/home/sysop/top.tpl", "~PN01\r\n");
  host_.files.AddFile("/home/sysop/run.cfg", "S20\r\n/srv/bbs\r\ntop.tpl nowhere\\top.txt\r\n");
  EXPECT_EQ(Run({"run.cfg"}), 3);
  EXPECT_EQ(host_.process.stdout_bytes.find("comes from"), std::string::npos);
}

// The check meets the same failure through the run's own steps, and says it
// the same way after its report.
TEST_F(RunTest, TheCheckSaysWhereTheNameOfAFailedFileCameFrom) {
  AddBoardTo(&host_, "/srv/bbs", "[system]\nDataDir = \"/srv/data/\"\n");
  host_.files.AddDirectory("/srv/data");
  host_.files.AddFile("/home/sysop/run.cfg", "S20\r\n/srv/bbs\r\n");
  EXPECT_NE(Run({"--check", "run.cfg"}), 0);
  const std::string& out = host_.process.stdout_bytes;
  EXPECT_NE(out.find("\nFile not found: /srv/data/USERS.DAT (/srv/data/USERS.DAT); the name comes "
                     "from DataDir of /SRV/BBS\\TARNOVEL.DAT\n"),
            std::string::npos)
      << out;
}

// A RunConfig that cannot be read past its first 64 KiB: the run stops at
// line 5 after writing line 3's bulletin, and the check names the same
// failure, at the same line.
TEST_F(RunTest, TheCheckMeetsAFailedPairLineReadAsTheRunDoes) {
  std::string run_config = "S20\r\n/srv/bbs\r\ntop.tpl top.txt\r\n;";
  constexpr std::size_t kFirstRead = 64 * 1024;
  run_config += std::string(kFirstRead - run_config.size() - 2, 'x') + "\r\n";
  ASSERT_EQ(run_config.size(), kFirstRead);
  run_config += "top.tpl second.txt\r\n";
  const std::string failure =
      "\nRead fault: RUN.CFG (run.cfg); the name comes from the command line (the RunConfig)\n";
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check ? "--check" : "the run");
    fakes::FakeHost host;
    FreshRunOn(&host, "/srv/bbs", "~PN01\r\n", run_config);
    host.files.FailReadsFrom("/home/sysop/run.cfg", kFirstRead, EIO);
    const std::string& out = host.process.stdout_bytes;
    if (check) {
      EXPECT_EQ(Run({"--check", "run.cfg"}), 10);
      EXPECT_NE(out.find("a run stops reading line 5 of the RunConfig: Read fault: a run stops "
                         "here with Runtime error 161"),
                std::string::npos)
          << out;
      EXPECT_NE(out.find("a run stops reading line 5 of the RunConfig, with Runtime error 161\n"),
                std::string::npos)
          << out;
      EXPECT_FALSE(host.files.Exists("/home/sysop/TOP.TXT"));
    } else {
      EXPECT_EQ(Run({"run.cfg"}), 161);
      EXPECT_NE(out.find(failure + "Runtime error 161 at 0005:0001.\n"), std::string::npos) << out;
      EXPECT_TRUE(host.files.Exists("/home/sysop/TOP.TXT"));
    }
    EXPECT_NE(out.find(failure), std::string::npos) << out;
  }
}

// A run whose templates have no codes reads no user record after the pass:
// a record the check cannot read as it names the first places is no place
// where a run stops, and the check says so as a warning.
TEST_F(RunTest, TheCheckStopsAtNoRecordReadThatTheRunDoesNotMake) {
  for (const bool check : {false, true}) {
    SCOPED_TRACE(check ? "--check" : "the run");
    fakes::FakeHost host;
    FreshRunOn(&host, "/srv/bbs", "no codes\r\n", "S5\r\n/srv/bbs\r\ntop.tpl top.txt\r\n");
    // The pass reads through the mapping; the first record read after it fails.
    host.files.FailNth(fakes::FakeFileSystem::Op::kReadAt, 1, EIO);
    const std::string& out = host.process.stdout_bytes;
    if (check) {
      EXPECT_EQ(Run({"--check", "run.cfg"}), 0) << out;
      EXPECT_NE(out.find("table P (posts): user 2 with 9\n    warning: its record could not be "
                         "read just now (Read fault): a run that reads it for a template's code "
                         "or the JSON document stops with Runtime error 161"),
                std::string::npos)
          << out;
      EXPECT_NE(out.find("a run writes the 1 bulletin named (1 warning)"), std::string::npos)
          << out;
    } else {
      EXPECT_EQ(Run({"run.cfg"}), 0) << out;
      EXPECT_EQ(host.files.Contents("/home/sysop/TOP.TXT"), "no codes\r\n");
      EXPECT_EQ(out.find("Runtime error"), std::string::npos) << out;
    }
  }
}

}  // namespace
