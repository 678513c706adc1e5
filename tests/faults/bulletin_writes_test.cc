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

TEST(BulletinWritesTest, ReadOnlyDirectory) {
  // Root writes into any directory, so as root the run is made as the user
  // 65534, who owns the workspace but may not write into BULLETIN.
  const bool as_nobody = geteuid() == 0;
  if (as_nobody && !CanRunAsNobody()) GTEST_SKIP() << "root without setpriv";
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
