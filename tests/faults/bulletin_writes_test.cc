// Bulletins that cannot be written, and names that must show as glyphs:
// a full disk, a missing or read-only directory, a failure after one
// bulletin is done, escape bytes in the names shown on the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "faults/fault_case.h"

namespace faults {
namespace {

using B = Bulletin;
using namespace std::string_literals;

void OnePair(Workspace& w, const std::string& output) {
  w.Write("RUN.CFG", "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL " + output + "\r\n");
}

TEST(BulletinWritesTest, DiskFullMissingDirectoryReadOnlyBulletinAndAFailureAfterOne) {
  const std::vector<FaultCase> cases = {
      // The bulletin goes out at its end, so the full disk shows at the close.
      {"/dev/full", [](Workspace& w) { OnePair(w, "/DEV/FULL"); }, 101, "0005", B::kPrevious,
       B::kPrevious},
      {"a missing directory", [](Workspace& w) { OnePair(w, "NOWHERE\\POST.TXT"); }, 3, "0005",
       B::kPrevious, B::kPrevious},
      // A read-only bulletin is protected, as under DOS: it is not replaced
      // through a rename behind its back.
      {"a read-only bulletin",
       [](Workspace& w) { ASSERT_EQ(chmod(w.Path("BULLETIN/POST.TXT").c_str(), 0444), 0); }, 5,
       "0005", B::kPrevious, B::kPrevious},
      // The first bulletin is complete and stays; the second is never begun.
      {"the second of two fails",
       [](Workspace& w) {
         w.Write("RUN.CFG",
                 "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n"
                 "TEMPLATES\\CALL.TPL NOWHERE\\CALL.TXT\r\n");
       },
       3, "0005", B::kBaseline, B::kPrevious},
  };
  for (const FaultCase& fault : cases) RunFaultCase(fault);
  struct stat info;
  ASSERT_EQ(stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/full is no longer a device";
}

// A pair whose output is one of the run's own files stops the run before
// anything is written, whatever name leads there.
TEST(BulletinWritesTest, NoBulletinReplacesABoardFileOrTheRunConfig) {
  struct Case {
    FaultCase fault;
    std::string message;  // the start of the message line, after the prefix
    std::string named;    // how the line ends: the file it names
  };
  const std::vector<Case> cases = {
      {{"USERS.DAT in another case spelling", [](Workspace& w) { OnePair(w, "board\\Users.dat"); },
        5, "0005", B::kPrevious, B::kPrevious},
       "Won't write BOARD\\USERS.DAT: it is ",
       "/BOARD/USERS.DAT"},
      {{"a symbolic link to TARNOVEL.DAT",
        [](Workspace& w) {
          ASSERT_EQ(symlink("../BOARD/TARNOVEL.DAT", w.Path("BULLETIN/LINK.TXT").c_str()), 0);
          OnePair(w, "BULLETIN\\LINK.TXT");
        },
        5, "0005", B::kPrevious, B::kPrevious},
       "Won't write BULLETIN\\LINK.TXT: it is ",
       "BOARD\\TARNOVEL.DAT"},
      {{"CONFRENC.DAT on a mapped drive",
        [](Workspace& w) { OnePair(w, "B:\\CONFRENC.DAT"); },
        5,
        "0005",
        B::kPrevious,
        B::kPrevious,
        false,
        {"TNBUL_DRIVE_B={workspace}/BOARD"}},
       "Won't write B:\\CONFRENC.DAT: it is ",
       "/BOARD/CONFRENC.DAT"},
      {{"the RunConfig itself", [](Workspace& w) { OnePair(w, "run.cfg"); }, 5, "0005",
        B::kPrevious, B::kPrevious},
       "Won't write RUN.CFG: it is ",
       "RUN.CFG"},
      // The first pair's bulletin is complete and stays.
      {{"USERS.DAT after a bulletin",
        [](Workspace& w) {
          w.Write("RUN.CFG",
                  "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n"
                  "TEMPLATES\\CALL.TPL BOARD\\USERS.DAT\r\n");
        },
        5, "0005", B::kBaseline, B::kPrevious},
       "Won't write BOARD\\USERS.DAT: it is ",
       "/BOARD/USERS.DAT"},
  };
  for (const Case& c : cases) {
    const RunResult result = RunFaultCase(c.fault);
    const std::size_t at = result.out.find(kErrorPrefix + c.message);
    ASSERT_NE(at, std::string::npos) << c.fault.name << "\n" << result.out;
    // The message runs on to the report line, wrapped at the screen's 80 columns.
    std::string line = result.out.substr(at, result.out.rfind("Runtime error ") - at);
    std::erase(line, '\n');
    EXPECT_TRUE(line.size() >= c.named.size() &&
                line.compare(line.size() - c.named.size(), c.named.size(), c.named) == 0)
        << c.fault.name << ": " << line;
  }
}

// Outputs that lead somewhere odd: through a link to the board's
// directory, to a directory, round a loop of links.
TEST(BulletinWritesTest, OutputsThatLeadElsewhere) {
  const std::vector<FaultCase> cases = {
      {"USERS.DAT through a link to the board's directory",
       [](Workspace& w) {
         ASSERT_EQ(symlink("../BOARD", w.Path("BULLETIN/B").c_str()), 0);
         OnePair(w, "BULLETIN\\B\\USERS.DAT");
       },
       5, "0005", B::kPrevious, B::kPrevious},
      {"a directory", [](Workspace& w) { OnePair(w, "BULLETIN"); }, 5, "0005", B::kPrevious,
       B::kPrevious},
      {"a loop of links",
       [](Workspace& w) {
         ASSERT_EQ(symlink("LOOP.TXT", w.Path("BULLETIN/LOOP.TXT").c_str()), 0);
         OnePair(w, "BULLETIN\\LOOP.TXT");
       },
       3, "0005", B::kPrevious, B::kPrevious},
  };
  for (const FaultCase& fault : cases) RunFaultCase(fault);
  // A template named as its own output is read whole before the rename.
  Workspace workspace;
  workspace.Write("RUN.CFG", "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL TEMPLATES\\POST.TPL\r\n");
  workspace.TakeSnapshot();
  const RunResult result = workspace.Run({"RUN.CFG"});
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(workspace.Read("TEMPLATES/POST.TPL"), CleanRun().post);
  workspace.ExpectNothingLost();
}

TEST(BulletinWritesTest, ReadOnlyDirectory) {
  // Root writes into any directory, so as root the run is made as the user
  // 65534, who owns the workspace but may not write into BULLETIN.
  const bool as_nobody = geteuid() == 0;
  if (as_nobody && !CanRunAsNobody())
    GTEST_SKIP() << "root, and no " << kSetpriv << " to run as 65534";
  RunFaultCase({"BULLETIN read-only",
                [](Workspace& w) { ASSERT_EQ(chmod(w.Path("BULLETIN").c_str(), 0555), 0); }, 5,
                "0005", B::kPrevious, B::kPrevious, as_nobody});
}

// The screen's transcript shows each byte of code page 437 as its glyph in
// UTF-8: ESC as "←" (E2 86 90), 9Bh (a terminal's CSI) as "¢" (C2 A2).
TEST(BulletinWritesTest, EscapeBytesInNamesShowAsGlyphs) {
  {
    Workspace workspace;
    OnePair(workspace,
            "BULLETIN\\A\x1B[2J\x9B"
            "B.TXT");
    workspace.TakeSnapshot();
    const RunResult result = workspace.Run({"RUN.CFG"});
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(result.out.find("Created: BULLETIN\\A\xE2\x86\x90[2J\xC2\xA2"
                              "B.TXT\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find('\x1B'), std::string::npos) << "a raw ESC reached the output";
    // The file has the name as given, bytes and all.
    EXPECT_EQ(workspace.Read("BULLETIN/A\x1B[2J\x9B"
                             "B.TXT"),
              CleanRun().post);
    workspace.ExpectNothingLost();
  }
  {
    Workspace workspace;
    workspace.TakeSnapshot();
    const RunResult result = workspace.Run({"R\x1B[31mX.CFG"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find(kErrorPrefix + "Couldn't find R\xE2\x86\x90[31MX.CFG"s + "\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find('\x1B'), std::string::npos) << "a raw ESC reached the output";
    workspace.ExpectNothingLost();
  }
}

}  // namespace
}  // namespace faults
