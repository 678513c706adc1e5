// Every way a run can be ended from outside, with the real binary: a
// keyboard break, SIGTERM, SIGHUP and SIGQUIT in the middle of a bulletin or
// while a write waits for a pipe nobody empties (or whose reader leaves);
// Ctrl-Z and the return from it on a terminal. Each leaves the board as it was, the previous
// bulletin whole, no temporary file and the terminal handed back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "boardwriter/boardwriter.h"
#include "faults/fault_case.h"
#include "faults/held_run.h"
#include "faults/terminal_run.h"

namespace faults {
namespace {

// A template whose bulletin takes hundreds of writes: 500,000 lines of user
// codes, each a record read.
std::string SlowTemplate() {
  std::string text;
  for (int i = 0; i < 500'000; ++i) text += "~PN01~PN01~PN01~PN01~PN01~PN01~PN01~PN01\r\n";
  return text;
}

// True once the bulletin's temporary file exists: the run is writing it.
bool WritingBulletin(const Workspace& workspace) {
  return !testsupport::NamesContaining(workspace.Path("BULLETIN"), ".POST.TXT.tnbul-").empty();
}

void ExpectEndedBy(const RunResult& result, int signal_number) {
  ASSERT_FALSE(result.timed_out);
  if (signal_number == SIGINT) {
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_NE(result.out.find("^C"), std::string::npos) << result.out;
  } else {
    EXPECT_EQ(result.signal, signal_number) << "exit code " << result.exit_code;
    EXPECT_EQ(result.out.find("^C"), std::string::npos) << result.out;
  }
  EXPECT_EQ(result.out.find("Runtime error"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Created:"), std::string::npos) << result.out;
}

// Every signal whose default is to end the process, but the program's own
// faults: each is a request to terminate.
const std::vector<int> kEndingSignals = {SIGTERM,   SIGHUP,    SIGQUIT,  SIGUSR1,      SIGUSR2,
                                         SIGALRM,   SIGVTALRM, SIGPROF,  SIGIO,        SIGPWR,
                                         SIGSTKFLT, SIGXCPU,   SIGRTMIN, SIGRTMIN + 5, SIGRTMAX};

// Runs the slow template held at every write; once the bulletin is begun,
// change() alters the disk under it and the signal follows. However fast the
// writing, the signal comes in the middle of it: strace stops tnbul at every
// write (a sanitizer's runtime makes some of its own) and each is continued.
RunResult SignalWhileWriting(Workspace& workspace, int signal_number,
                             const std::function<void()>& change) {
  workspace.Write("TEMPLATES/POST.TPL", SlowTemplate());
  workspace.TakeSnapshot();
  const HeldRun held(workspace, "write", 1, "", /*and_after=*/true);
  bool sent = false;
  int continued = 0;
  const RunResult result = RunHeld(workspace, held, "ulimit -c 0", [&](pid_t) {
    int stops = 0;
    const pid_t stopped = held.Stops(&stops);
    if (stops == continued) return;
    if (!sent && WritingBulletin(workspace)) {
      change();
      kill(stopped, signal_number);
      sent = true;
    }
    continued = stops;
    kill(stopped, SIGCONT);
  });
  EXPECT_TRUE(sent) << "the bulletin was never begun: " << held.Log() << result.out;
  return result;
}

TEST(SignalsTest, InTheMiddleOfABulletin) {
  std::vector<int> signals = kEndingSignals;
  signals.push_back(SIGINT);
  // qemu-user keeps the host's last real-time signal for itself: sent to
  // the emulator it never reaches the program.
  if (TNBUL_UNDER_EMULATOR) std::erase(signals, SIGRTMAX);
  for (int signal_number : signals) {
    SCOPED_TRACE(strsignal(signal_number));
    Workspace workspace;
    const RunResult result = SignalWhileWriting(workspace, signal_number, [] {});
    ExpectEndedBy(result, signal_number);
    workspace.ExpectNothingLost();
    EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), kPreviousPost);
    EXPECT_FALSE(workspace.Exists("BULLETIN/CALL.TXT"));
  }
}

// A CPU-time limit passed mid-bulletin sends SIGXCPU (the hard limit, two
// seconds on, would kill): the run ends by it, cleaned up.
TEST(SignalsTest, ACpuLimitEndsTheRunCleanly) {
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no prlimit";
  Workspace workspace;
  // About three seconds of work: 2,000,000 lines of user codes.
  std::string text;
  for (int i = 0; i < 2'000'000; ++i) text += "~PN01~PN01~PN01~PN01~PN01~PN01~PN01~PN01\r\n";
  workspace.Write("TEMPLATES/POST.TPL", text);
  text.clear();
  workspace.TakeSnapshot();
  const RunResult result =
      workspace.Run({"RUN.CFG"}, false, {}, "ulimit -c 0 && prlimit --pid $$ --cpu=1:3");
  ExpectEndedBy(result, SIGXCPU);
  workspace.ExpectNothingLost();
  EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), kPreviousPost);
}

// A second signal during the first one's way out waits for it: strace
// holds the run at the removal of the temporary file, the others come
// there, and the run still ends whole (transcript written), by the first.
TEST(SignalsTest, ASecondSignalWaitsForTheWayOutOfTheFirst) {
  Workspace workspace;
  workspace.Write("TEMPLATES/POST.TPL", SlowTemplate());
  workspace.TakeSnapshot();
  const HeldRun held(workspace, "unlinkat", 1);
  bool first = false;
  bool second = false;
  const RunResult result = RunHeld(workspace, held, "ulimit -c 0", [&](pid_t strace) {
    if (!first && WritingBulletin(workspace)) {
      // tnbul is strace's one child.
      std::ifstream children("/proc/" + std::to_string(strace) + "/task/" + std::to_string(strace) +
                             "/children");
      pid_t tnbul = 0;
      if (children >> tnbul) kill(tnbul, SIGTERM);
      first = tnbul != 0;
    }
    const pid_t stopped = first && !second ? held.Stopped() : 0;
    if (stopped != 0) {
      kill(stopped, SIGUSR1);
      kill(stopped, SIGTERM);
      kill(stopped, SIGCONT);
      second = true;
    }
  });
  ASSERT_TRUE(second) << held.Log() << result.out;
  ExpectEndedBy(result, SIGTERM);
  EXPECT_NE(result.out.find("TNBUL"), std::string::npos) << "no transcript: " << result.out;
  workspace.ExpectNothingLost();
  EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), kPreviousPost);
}

// The temporary file is removed in the directory it was made in, wherever
// that directory went and whatever took its name.
TEST(SignalsTest, TheBulletinDirectoryMovedMidWriteKeepsNothingBehind) {
  struct Case {
    const char* what;
    std::function<void(const Workspace&)> after_move;  // what takes the name BULLETIN
  };
  const std::vector<Case> cases = {
      {"renamed away", [](const Workspace&) {}},
      {"renamed and made anew",
       [](const Workspace& w) { ASSERT_EQ(mkdir(w.Path("BULLETIN").c_str(), 0755), 0); }},
      {"replaced by a link",
       [](const Workspace& w) {
         ASSERT_EQ(mkdir(w.Path("OTHER").c_str(), 0755), 0);
         ASSERT_EQ(symlink("OTHER", w.Path("BULLETIN").c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace workspace;
    const RunResult result = SignalWhileWriting(workspace, SIGTERM, [&] {
      ASSERT_EQ(rename(workspace.Path("BULLETIN").c_str(), workspace.Path("MOVED").c_str()), 0);
      c.after_move(workspace);
    });
    ExpectEndedBy(result, SIGTERM);
    workspace.ExpectNothingLost();
    EXPECT_EQ(workspace.Read("MOVED/POST.TXT"), kPreviousPost);
    EXPECT_FALSE(workspace.Exists("BULLETIN/POST.TXT"));
  }
}

// A directory made append-only mid-write: the temporary file can be
// neither renamed nor removed, and the run says which file it leaves.
TEST(SignalsTest, AnAppendOnlyDirectoryNamesTheFileLeft) {
  if (geteuid() != 0) GTEST_SKIP() << "chattr +a takes root";
  Workspace workspace;
  const std::string bulletins = workspace.Path("BULLETIN");
  if (!Chattr("+a", bulletins) || !Chattr("-a", bulletins)) {
    GTEST_SKIP() << "the file system of " << bulletins << " has no append-only attribute";
  }
  const RunResult result =
      SignalWhileWriting(workspace, SIGTERM, [&] { ASSERT_TRUE(Chattr("+a", bulletins)); });
  ASSERT_TRUE(Chattr("-a", bulletins));
  ExpectEndedBy(result, SIGTERM);
  const std::vector<std::string> left = testsupport::NamesContaining(bulletins, ".POST.TXT.tnbul-");
  ASSERT_FALSE(left.empty()) << "no temporary file was left: " << result.out;
  // By the path the run used, relative to its working directory.
  const std::string named = "BULLETIN/" + left.front();
  EXPECT_NE(Unwrapped(result.out).find("ERROR   - Couldn't remove the temporary file " + named),
            std::string::npos)
      << result.out;
  std::filesystem::remove(workspace.Path(named));
  workspace.ExpectNothingLost();
  EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), kPreviousPost);
}

// Makes POST.TXT a FIFO and its template about 1 MB of one character, far
// more than a pipe holds; *reader is the test's end, opened without waiting.
// Returns the size of the bulletin a whole run writes.
std::size_t MakeFifoBulletin(Workspace& workspace, char fill, int* reader) {
  std::string big;
  for (int i = 0; i < 4000; ++i) big += std::string(250, fill) + "\r\n";
  workspace.Write("TEMPLATES/POST.TPL", big);
  EXPECT_EQ(unlink(workspace.Path("BULLETIN/POST.TXT").c_str()), 0);
  EXPECT_EQ(mkfifo(workspace.Path("BULLETIN/POST.TXT").c_str(), 0644), 0);
  *reader = open(workspace.Path("BULLETIN/POST.TXT").c_str(), O_RDONLY | O_NONBLOCK);
  EXPECT_GE(*reader, 0);
  return big.size();
}

TEST(SignalsTest, WhileAWriteWaitsForAPipeNobodyEmpties) {
  // The bulletin is a FIFO whose reader never reads: once the pipe is full
  // the write waits, and only a signal can end it.
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal_number));
    Workspace workspace;
    int reader = -1;
    MakeFifoBulletin(workspace, 'p', &reader);
    ASSERT_GE(reader, 0);
    workspace.TakeSnapshot();
    bool sent = false;
    const RunResult result = workspace.Run({"RUN.CFG"}, false, {}, "", [&](pid_t pid) {
      int waiting = 0;
      if (!sent && ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= 60000) {
        kill(pid, signal_number);
        sent = true;
      }
    });
    close(reader);
    ASSERT_TRUE(sent) << "the pipe never filled: " << result.out;
    ExpectEndedBy(result, signal_number);
    workspace.ExpectNothingLost();
  }
  {
    // The reader goes away instead: the write fails, and the run says so.
    SCOPED_TRACE("the reader goes away");
    Workspace workspace;
    int reader = -1;
    MakeFifoBulletin(workspace, 'p', &reader);
    ASSERT_GE(reader, 0);
    workspace.TakeSnapshot();
    const RunResult result = workspace.Run({"RUN.CFG"}, false, {}, "", [&](pid_t) {
      int waiting = 0;
      if (reader >= 0 && ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= 60000) {
        close(reader);
        reader = -1;
      }
    });
    if (reader >= 0) close(reader);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    ExpectRuntimeError(result, 162, "0005");
    workspace.ExpectNothingLost();
  }
}

// A board of 65,535 users, whose pass maps USERS.DAT in many windows.
Workspace BusyBoard() {
  std::string error;
  boardwriter::Board board = boardwriter::ParseBoard(kBoardDescription, &error);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(boardwriter::AppendRandomUsers(&board, 65'535 - 3, 7, &error)) << error;
  return Workspace(std::move(board));
}

void MakeBusy(Workspace& workspace) {
  std::string condition;
  for (int i = 0; i < 127; ++i) condition += "ca";
  workspace.Write("RUN.CFG", condition + "\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n");
}

TEST(SignalsTest, TerminateOnATerminalHandsItBack) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGUSR1, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(signal_number));
    Workspace workspace = BusyBoard();
    MakeBusy(workspace);
    workspace.TakeSnapshot();
    // However fast the pass, the signal must come in the middle of it:
    // strace stops tnbul at its third mapping of USERS.DAT.
    const HeldRun held(workspace, "mmap", 3, workspace.Path("BOARD/USERS.DAT"));
    bool sent = false;
    const TerminalRun run = RunOnTerminal(
        workspace,
        [&](pid_t, const std::string&) {
          const pid_t stopped = sent ? 0 : held.Stopped();
          if (stopped != 0) {
            kill(stopped, signal_number);
            kill(stopped, SIGCONT);
            sent = true;
          }
        },
        false, held.Wrapper());
    ASSERT_TRUE(sent) << held.Log() << run.result.out;
    ExpectEndedBy(run.result, signal_number);
    ExpectHandedBack(run.result.out);
    EXPECT_EQ(run.modes_after.c_lflag, run.modes_before.c_lflag);
    workspace.ExpectNothingLost();
    EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), kPreviousPost);
  }
}

TEST(SignalsTest, CtrlZHandsTheTerminalBackAndTheReturnDrawsTheScreenAgain) {
  // However fast the run, it cannot end before the test lets it: its
  // bulletin is a FIFO that the test empties only once tnbul is continued.
  // Ctrl-Z comes while a write waits for the full pipe.
  Workspace workspace;
  int reader = -1;
  const std::size_t bulletin_size = MakeFifoBulletin(workspace, 'z', &reader);
  ASSERT_GE(reader, 0);
  workspace.TakeSnapshot();
  enum class Step { kRunning, kSuspended, kContinued } step = Step::kRunning;
  std::string at_stop;
  std::size_t continued_at = 0;
  std::size_t emptied = 0;
  const TerminalRun run = RunOnTerminal(
      workspace,
      [&](pid_t pid, const std::string& out) {
        int waiting = 0;
        if (step == Step::kRunning && ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= 60000) {
          kill(pid, SIGTSTP);
          step = Step::kSuspended;
        } else if (step == Step::kSuspended && IsStopped(pid) &&
                   out.size() >= std::strlen("\x1b[?25h") &&
                   out.compare(out.size() - std::strlen("\x1b[?25h"), std::string::npos,
                               "\x1b[?25h") == 0) {
          // Stopped, and the hand-back it wrote before stopping has all
          // been read.
          at_stop = out;
          continued_at = out.size();
          kill(pid, SIGCONT);
          step = Step::kContinued;
        } else if (step == Step::kContinued) {
          char buffer[65536];
          ssize_t n;
          while ((n = read(reader, buffer, sizeof buffer)) > 0)
            emptied += static_cast<std::size_t>(n);
        }
      },
      /*job_control=*/true);
  close(reader);
  ASSERT_EQ(step, Step::kContinued) << run.result.out;
  // Stopped with the terminal handed back.
  ExpectHandedBack(at_stop);
  // Continued: the whole screen drawn afresh (cursor hidden, cleared),
  // then the run went on to its end.
  EXPECT_NE(run.result.out.find("\x1b[?25l\x1b[2J", continued_at), std::string::npos);
  EXPECT_EQ(run.result.exit_code, 0);
  EXPECT_NE(run.result.out.find("Done."), std::string::npos);
  EXPECT_EQ(emptied, bulletin_size) << "the bulletin came through the pipe incomplete";
  ExpectHandedBack(run.result.out);
  workspace.ExpectNothingLost();
}

}  // namespace
}  // namespace faults
