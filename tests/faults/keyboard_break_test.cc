// Ctrl-C in the middle of the statistics pass over a board of 65,535 users,
// with tnbul on a terminal (a pseudo-terminal this test reads): exit code
// 255, "^C" on the screen, the terminal handed back (colours reset, cursor
// shown, its modes as they were), the board untouched, no temporary file.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "boardwriter/boardwriter.h"
#include "faults/fault_case.h"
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
  // 127 conference conditions per user keep the pass busy for a second or
  // more, far longer than the break needs to arrive.
  std::string condition;
  for (int i = 0; i < 127; ++i) condition += "ca";
  workspace.Write("RUN.CFG", condition + "\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n");
  workspace.TakeSnapshot();

  // SIGINT as soon as the progress line has been drawn (the renderer leaves
  // out the blanks already on the screen, so "Building" alone is looked for).
  bool interrupted = false;
  const TerminalRun run = RunOnTerminal(workspace, [&](pid_t pid, const std::string& out) {
    if (!interrupted && out.find("Building") != std::string::npos) {
      kill(pid, SIGINT);
      interrupted = true;
    }
  });
  ASSERT_FALSE(run.result.timed_out);
  ASSERT_TRUE(interrupted) << "the progress line never showed: " << run.result.out;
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
