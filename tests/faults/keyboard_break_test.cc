// Ctrl-C in the middle of the statistics pass over a board of 65,535 users,
// with tnbul on a terminal (a pseudo-terminal this test reads): exit code
// 255, "^C" on the screen, the terminal handed back (colours reset, cursor
// shown, its modes as they were), the board untouched, no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "boardwriter/boardwriter.h"
#include "faults/fault_case.h"

namespace faults {
namespace {

struct TerminalRun {
  RunResult result;
  bool interrupted = false;  // SIGINT was sent after the banner showed
  termios modes_before{};
  termios modes_after{};
};

// Runs tnbul RUN.CFG on a new pseudo-terminal of 80x25 and sends SIGINT as
// soon as the progress line has been drawn (the renderer leaves out the
// blanks that are already on the screen, so "Building" alone is looked for).
TerminalRun RunOnTerminalAndInterrupt(const Workspace& workspace) {
  TerminalRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    return run;
  }
  const std::string slave_name = ptsname(master);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &size);
  tcgetattr(master, &run.modes_before);

  const std::string binary = TNBUL_BINARY;
  const std::string tarnovel = "TARNOVEL=" + workspace.dir() + "/BOARD";
  const pid_t pid = fork();
  if (pid == 0) {
    // A session of its own whose controlling terminal is the slave, so the
    // SIGINT reaches tnbul as a terminal's Ctrl-C would.
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR);
    if (slave < 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0 ||
        chdir(workspace.dir().c_str()) != 0) {
      _exit(126);
    }
    close(master);
    char* argv[] = {const_cast<char*>(binary.c_str()), const_cast<char*>("RUN.CFG"), nullptr};
    char* envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("TERM=xterm"),
                    const_cast<char*>(tarnovel.c_str()), nullptr};
    execve(argv[0], argv, envp);
    _exit(127);
  }
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(master);
    return run;
  }
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= 30) {
      run.result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fd{master, POLLIN, 0};
    if (poll(&fd, 1, 5) < 0 && errno != EINTR) break;
    if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[65536];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;  // EIO: every slave is closed, tnbul has ended
    }
    run.result.out.append(buffer, static_cast<std::size_t>(n));
    if (!run.interrupted && run.result.out.find("Building") != std::string::npos) {
      kill(pid, SIGINT);
      run.interrupted = true;
    }
  }
  tcgetattr(master, &run.modes_after);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  close(master);
  if (WIFEXITED(status)) run.result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.result.signal = WTERMSIG(status);
  return run;
}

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

  const TerminalRun run = RunOnTerminalAndInterrupt(workspace);
  ASSERT_FALSE(run.result.timed_out);
  ASSERT_TRUE(run.interrupted) << "the progress line never showed: " << run.result.out;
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
