// Ctrl-C in the middle of the statistics pass over a board of 65,535 users,
// with tnbul on a terminal (a pseudo-terminal this test reads): exit code
// 255, "^C" on the screen, the terminal handed back (colours reset, cursor
// shown, its modes as they were), the board untouched, no temporary file.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "boardwriter/boardwriter.h"
#include "faults/fault_case.h"
#include "faults/held_run.h"
#include "faults/terminal_run.h"

namespace faults {
namespace {

TEST(KeyboardBreakTest, CtrlCDuringA65535UserPass) {
  std::string error;
  boardwriter::Board board = boardwriter::ParseBoard(kBoardDescription, &error);
  ASSERT_EQ(error, "");
  ASSERT_TRUE(boardwriter::AppendRandomUsers(&board, 65'535 - 3, 7, &error)) << error;
  ASSERT_EQ(boardwriter::UserCount(board), 65'535u);
  Workspace workspace(std::move(board));
  workspace.Write("RUN.CFG", "ca\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n");
  workspace.TakeSnapshot();

  // However fast the pass, the break must come in the middle of it: strace
  // stops tnbul at its third mapping of USERS.DAT, two windows into the
  // pass; SIGINT is sent while it stands still, then SIGCONT.
  const HeldRun held(workspace, "mmap", 3, workspace.Path("BOARD/USERS.DAT"));
  bool interrupted = false;
  const TerminalRun run = RunOnTerminal(
      workspace,
      [&](pid_t, const std::string&) {
        const pid_t stopped = interrupted ? 0 : held.Stopped();
        if (stopped != 0) {
          kill(stopped, SIGINT);
          kill(stopped, SIGCONT);
          interrupted = true;
        }
      },
      false, held.Wrapper());
  ASSERT_FALSE(run.result.timed_out);
  ASSERT_TRUE(interrupted) << "never stopped in the pass: " << held.Log() << run.result.out;
  EXPECT_EQ(run.result.signal, 0);
  EXPECT_EQ(run.result.exit_code, 255);
  const std::string& out = run.result.out;
  const std::size_t caret = out.rfind("^C");
  ASSERT_NE(caret, std::string::npos) << "no ^C on the screen";
  // The break came during the pass: the progress never reached 100 (no
  // other text or sequence on this screen holds "100"), and no bulletin
  // was begun.
  EXPECT_EQ(out.find("100"), std::string::npos);
  EXPECT_EQ(out.find("Created:"), std::string::npos);
  EXPECT_EQ(out.find("Done."), std::string::npos);
  // The terminal handed back: colours reset, then the cursor placed and
  // shown again, as the very last bytes.
  const std::size_t reset = out.rfind("\x1b[0m");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_GT(reset, caret);
  const std::string shown = "\x1b[?25h";
  ASSERT_GE(out.size(), shown.size());
  EXPECT_EQ(out.substr(out.size() - shown.size()), shown);
  EXPECT_EQ(run.modes_after.c_lflag, run.modes_before.c_lflag);
  EXPECT_EQ(run.modes_after.c_iflag, run.modes_before.c_iflag);
  EXPECT_EQ(run.modes_after.c_oflag, run.modes_before.c_oflag);

  workspace.ExpectNothingLost();
  EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), kPreviousPost);
}

}  // namespace
}  // namespace faults
