// The check mode on bulletins whose fate is known without writing them: it
// reports a problem (exit 10) where the run then stops, and the run stops
// as the check said; where the outcome shows only when the run writes (a
// FIFO, a device), a warning. A report that cannot be written fails.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "faults/fault_case.h"

namespace faults {
namespace {

// Leaves RUN.CFG with a single pair, so the report and the exit code depend on this one output. It
// replaces the workspace's own config, which names two bulletins.
void OnePair(Workspace& w, const std::string& output) {
  w.Write("RUN.CFG", "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL " + output + "\r\n");
}

struct Case {
  std::string what;
  std::function<void(Workspace&)> set_up;
  std::string reported;  // a part of the report's line about the bulletin
  int run_exit;          // how the run then ends
  // Needed where set_up leaves something that outlasts the run, such as a chattr flag. Left empty,
  // it is skipped.
  std::function<void(Workspace&)> clean_up = nullptr;
};

// Check and run share one workspace, so the run meets exactly the state the check judged. The
// snapshot comes after set_up, which makes the spoiled state the reference, and the comparison
// between the two runs shows that the check itself changed nothing.
void CheckThenRun(const Case& c, int check_exit) {
  SCOPED_TRACE(c.what);
  Workspace workspace;
  c.set_up(workspace);
  workspace.TakeSnapshot();
  const RunResult check = workspace.Run({"--check", "RUN.CFG"});
  EXPECT_EQ(check.exit_code, check_exit) << check.out << check.err;
  EXPECT_NE(Unwrapped(check.out).find(c.reported), std::string::npos) << check.out;
  workspace.ExpectNothingLost();
  const RunResult run = workspace.Run({"RUN.CFG"});
  EXPECT_EQ(run.exit_code, c.run_exit) << run.out << run.err;
  if (c.clean_up) c.clean_up(workspace);
  workspace.ExpectNothingLost();
  // A run that ends with 0 must leave the clean run's text here. After any other exit, say 3, the
  // old text must still stand, also where the pair names another file.
  EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), c.run_exit == 0 ? CleanRun().post : kPreviousPost);
}

TEST(CheckOutcomesTest, WhatIsKnowableIsAProblem) {
  std::vector<Case> cases = {
      {"a dangling link into a missing directory",
       [](Workspace& w) {
         // The target is resolved from BULLETIN, where the link lies, so it means NOWHERE in the
         // workspace, which is never made. The link exists; only the directory behind it is
         // missing.
         ASSERT_EQ(symlink("../NOWHERE/POST.TXT", w.Path("BULLETIN/LINK.TXT").c_str()), 0);
         OnePair(w, "BULLETIN\\LINK.TXT");
       },
       "NOWHERE/ is not there; Path not found", 3},
      {"a UNIX socket",
       [](Workspace& w) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un address = {};
         address.sun_family = AF_UNIX;
         const std::string path = w.Path("BULLETIN/SOCKET.TXT");
         // Strictly less, because strcpy also copies the terminating NUL into the fixed array.
         ASSERT_LT(path.size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, path.c_str());
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         // bind made the file, and closing the descriptor does not remove it: the name stays as a
         // socket with nobody behind it.
         close(fd);
         OnePair(w, "BULLETIN\\SOCKET.TXT");
       },
       "SOCKET.TXT is a UNIX socket", 152},
      {"a new file in /proc", [](Workspace& w) { OnePair(w, "/PROC/TNBUL.TXT"); },
       "/proc/ takes no new files", 5},
      {"a new file in /sys", [](Workspace& w) { OnePair(w, "/SYS/TNBUL.TXT"); },
       "/sys/ takes no new files", 5},
  };
  if (geteuid() == 0) {
    // An append-only directory accepts new entries but lets none be renamed or removed, even by
    // root, so a temporary file could be created there but never moved into place.
    cases.push_back({"an append-only directory",
                     [](Workspace& w) { ASSERT_TRUE(Chattr("+a", w.Path("BULLETIN"))); },
                     "BULLETIN/ is append-only or immutable", 5,
                     [](Workspace& w) { Chattr("-a", w.Path("BULLETIN")); }});
    cases.push_back({"an immutable bulletin",
                     [](Workspace& w) { ASSERT_TRUE(Chattr("+i", w.Path("BULLETIN/POST.TXT"))); },
                     "POST.TXT is immutable or append-only", 5,
                     [](Workspace& w) { Chattr("-i", w.Path("BULLETIN/POST.TXT")); }});
  } else {
    std::cout << "[  NOTE    ] chattr takes root: append-only and immutable cases left out\n";
  }
  for (const Case& c : cases) CheckThenRun(c, 10);
}

// A relative bulletin name while the working directory has been removed:
// RunConfig and template are named by their full paths.
TEST(CheckOutcomesTest, ADeletedWorkingDirectoryIsAProblem) {
  Workspace workspace;
  if (workspace.dir().find(' ') != std::string::npos) {
    GTEST_SKIP() << "names are read without spaces, as the DOS program read them, and the "
                    "workspace's full path holds one (TMPDIR="
                 << testsupport::TempRoot() << ")";
  }
  // The cast keeps bytes above 127 from reaching toupper as negative values, which is undefined.
  std::string upper = workspace.dir();
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The second line, BOARD in the other configs, is empty here, since a relative name cannot be
  // found from a removed directory. Only POST.TXT stays relative, so it alone meets the problem.
  workspace.Write("RUN.CFG", "s10&ca\r\n\r\n" + upper + "/TEMPLATES/POST.TPL POST.TXT\r\n");
  workspace.TakeSnapshot();
  // The shell keeps the removed directory as its working directory and the program inherits it.
  // GONE is gone again afterwards, so the same command serves both runs and leaves nothing in the
  // workspace.
  const std::string gone = "mkdir GONE && cd GONE && rmdir ../GONE";
  const RunResult check = workspace.Run({"--check", upper + "/RUN.CFG"}, false, {}, gone);
  EXPECT_EQ(check.exit_code, 10) << check.out << check.err;
  EXPECT_NE(Unwrapped(check.out).find("was removed (a deleted working directory)"),
            std::string::npos)
      << check.out;
  const RunResult run = workspace.Run({upper + "/RUN.CFG"}, false, {}, gone);
  ExpectRuntimeError(run, 3, "0005");
  workspace.ExpectNothingLost();
}

TEST(CheckOutcomesTest, WhatShowsOnlyWhenWrittenIsAWarning) {
  {
    SCOPED_TRACE("a FIFO");
    Workspace workspace;
    // mkfifo fails on a name that exists, so the old bulletin has to go first.
    ASSERT_EQ(unlink(workspace.Path("BULLETIN/POST.TXT").c_str()), 0);
    ASSERT_EQ(mkfifo(workspace.Path("BULLETIN/POST.TXT").c_str(), 0644), 0);
    workspace.TakeSnapshot();
    const RunResult check = workspace.Run({"--check", "RUN.CFG"});
    EXPECT_EQ(check.exit_code, 0) << check.out;
    EXPECT_NE(Unwrapped(check.out).find("only if something reads the FIFO"), std::string::npos)
        << check.out;
    // The config is the workspace's own, with two pairs; the FIFO still counts among the bulletins
    // to be written, and the exit code stays 0.
    EXPECT_NE(check.out.find("a run writes all 2 bulletins named (1 warning)"), std::string::npos)
        << check.out;
    // Nobody reads: the run stops there, as the warning said it may.
    ExpectRuntimeError(workspace.Run({"RUN.CFG"}), 152, "0005");
    workspace.ExpectNothingLost();
  }
  {
    SCOPED_TRACE("/DEV/FULL");
    Workspace workspace;
    OnePair(workspace, "/DEV/FULL");
    workspace.TakeSnapshot();
    const RunResult check = workspace.Run({"--check", "RUN.CFG"});
    EXPECT_EQ(check.exit_code, 0) << check.out;
    EXPECT_NE(Unwrapped(check.out).find("whether the device takes the bulletin"), std::string::npos)
        << check.out;
    // Opening /dev/full succeeds and only writing fails, so the error cannot show before the run
    // writes.
    ExpectRuntimeError(workspace.Run({"RUN.CFG"}), 101, "0005");
    workspace.ExpectNothingLost();
  }
}

TEST(CheckOutcomesTest, AReportThatCannotBeWrittenFails) {
  Workspace workspace;
  workspace.TakeSnapshot();
  // The redirection is made before the program starts, so its standard output is already the full
  // device. The config is unspoiled, which leaves the report as the only thing that can fail, and
  // the message has to come on standard error.
  const RunResult check = workspace.Run({"--check", "RUN.CFG"}, false, {}, "exec >/dev/full");
  EXPECT_EQ(check.exit_code, 101) << check.err;
  EXPECT_EQ(check.err, "tnbul: the report could not be written: No space left on device\n");
  workspace.ExpectNothingLost();
}

}  // namespace
}  // namespace faults
