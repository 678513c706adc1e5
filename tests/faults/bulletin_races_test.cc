// A bulletin's place decided once and kept: links and directories on its
// way changed while it is written, the board replacing its own files
// meanwhile, the program named as a bulletin, set-ID bits and owners. Each
// with the real binary; the board stays byte- and time-identical, each
// bulletin old or new and whole, no temporary file left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_case.h"
#include "faults/held_run.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

constexpr char kEnv[] = "PATH=/usr/bin:/bin";

std::vector<std::string> RunEnv(const Workspace& workspace) {
  return {kEnv, "TERM=dumb", "TARNOVEL=" + workspace.dir() + "/BOARD"};
}

// Points the link at target in one step, as a second process would.
void FlipLink(const Workspace& workspace, const std::string& link, const std::string& target) {
  const std::string next = workspace.Path(link + ".next");
  unlink(next.c_str());
  ASSERT_EQ(symlink(target.c_str(), next.c_str()), 0);
  ASSERT_EQ(rename(next.c_str(), workspace.Path(link).c_str()), 0);
}

// LNK leads to the harmless directory OTHER; a pair writes LNK\USERS.DAT.
void LinkToOther(Workspace& workspace) {
  ASSERT_EQ(mkdir(workspace.Path("OTHER").c_str(), 0755), 0);
  ASSERT_EQ(symlink("OTHER", workspace.Path("LNK").c_str()), 0);
  workspace.Write("RUN.CFG", "s10&ca\r\nBOARD\r\nTEMPLATES\\CALL.TPL LNK\\USERS.DAT\r\n");
}

// The link flipped to the board's directory while the template is read,
// after the bulletin's place was decided: the bulletin lands where it was
// decided, never on USERS.DAT.
TEST(BulletinRacesTest, ALinkFlippedToTheBoardWhileTheTemplateIsRead) {
  Workspace workspace;
  LinkToOther(workspace);
  workspace.TakeSnapshot();
  const HeldRun held(workspace, "read", 1, workspace.Path("TEMPLATES/CALL.TPL"));
  bool flipped = false;
  const RunResult result = RunHeld(workspace, held, "", [&](pid_t) {
    const pid_t stopped = flipped ? 0 : held.Stopped();
    if (stopped == 0) return;
    FlipLink(workspace, "LNK", "BOARD");
    flipped = true;
    kill(stopped, SIGCONT);
  });
  ASSERT_TRUE(flipped) << held.Log() << result.out;
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_NE(result.out.find("Created: LNK\\USERS.DAT"), std::string::npos) << result.out;
  EXPECT_EQ(workspace.Read("OTHER/USERS.DAT"), CleanRun().call);
  workspace.ExpectNothingLost();
}

// Without a hold: a second process flips the link as fast as it can while
// runs follow one another. None may ever reach USERS.DAT.
TEST(BulletinRacesTest, ALinkFlippedInALoopNeverReachesTheBoard) {
  Workspace workspace;
  LinkToOther(workspace);
  workspace.TakeSnapshot();
  std::atomic<bool> stop{false};
  std::thread flipper([&] {
    for (bool to_board = true; !stop; to_board = !to_board) {
      const std::string next = workspace.Path("LNK.next");
      unlink(next.c_str());
      if (symlink(to_board ? "BOARD" : "OTHER", next.c_str()) == 0) {
        rename(next.c_str(), workspace.Path("LNK").c_str());
      }
    }
  });
  int written = 0;
  int refused = 0;
  for (int run = 0; run < 150; ++run) {
    const RunResult result = workspace.Run({"RUN.CFG"});
    ASSERT_FALSE(result.timed_out);
    ASSERT_TRUE(result.exit_code == 0 || result.exit_code == 5) << result.out;
    (result.exit_code == 0 ? written : refused)++;
    workspace.ExpectNothingLost();
    if (::testing::Test::HasFailure()) break;
  }
  stop = true;
  flipper.join();
  unlink(workspace.Path("LNK.next").c_str());
  EXPECT_EQ(workspace.Read("OTHER/USERS.DAT"), CleanRun().call);
  RecordProperty("written", written);
  RecordProperty("refused", refused);
}

// Board software that saves USERS.DAT through a temporary file of its own
// replaces it by a rename between two bulletins; a later pair naming it is
// still refused (its directory entry is protected, not only the old file).
TEST(BulletinRacesTest, TheBoardReplacesUsersDatBetweenTwoBulletins) {
  Workspace workspace;
  workspace.Write("RUN.CFG",
                  "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n"
                  "TEMPLATES\\CALL.TPL BOARD\\USERS.DAT\r\n");
  workspace.TakeSnapshot();
  // Held after the first bulletin's rename.
  const HeldRun held(workspace, "renameat", 1);
  bool replaced = false;
  const RunResult result = RunHeld(workspace, held, "", [&](pid_t) {
    const pid_t stopped = replaced ? 0 : held.Stopped();
    if (stopped == 0) return;
    // The same bytes and time in a new file: only the inode is new.
    const std::string users = workspace.Path("BOARD/USERS.DAT");
    const std::string saved = workspace.Path("BOARD/USERS.NEW");
    struct stat before;
    ASSERT_EQ(stat(users.c_str(), &before), 0);
    fs::copy_file(users, saved);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, saved.c_str(), times, 0), 0);
    ASSERT_EQ(rename(saved.c_str(), users.c_str()), 0);
    replaced = true;
    kill(stopped, SIGCONT);
  });
  ASSERT_TRUE(replaced) << held.Log() << result.out;
  ExpectRuntimeError(result, 5, "0005");
  EXPECT_NE(result.out.find("Won't write BOARD\\USERS.DAT: it is"), std::string::npos)
      << result.out;
  EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), CleanRun().post);
  workspace.ExpectNothingLost();
}

// The program named as a bulletin is refused, not turned into a text file.
TEST(BulletinRacesTest, TheProgramItselfIsNoBulletin) {
  if (TNBUL_UNDER_EMULATOR) {
    GTEST_SKIP() << "under an emulator the program started is a wrapper, not the program itself";
  }
  Workspace workspace;
  const std::string program = workspace.Path("TNBUL");
  fs::copy_file(TNBUL_BINARY, program);
  const std::string bytes = workspace.Read("TNBUL");
  workspace.Write("RUN.CFG", "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL TNBUL\r\n");
  workspace.TakeSnapshot();
  const RunResult result = RunProcess({program, "RUN.CFG"}, RunEnv(workspace), workspace.dir(), 30);
  ExpectRuntimeError(result, 5, "0005");
  EXPECT_NE(result.out.find("Won't write TNBUL: it is "), std::string::npos) << result.out;
  EXPECT_TRUE(workspace.Read("TNBUL") == bytes) << "the program was changed";
  workspace.ExpectNothingLost();
}

struct Identity {
  mode_t mode;
  uid_t owner;
  gid_t group;
};

Identity IdentityOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return {static_cast<mode_t>(info.st_mode & 07777), info.st_uid, info.st_gid};
}

// As root over a set-ID bulletin of another owner: the new one has its
// permission bits but no set-ID or sticky bit, the old owner and group, and
// the temporary file had that mode from its creation on (seen by strace).
TEST(BulletinRacesTest, NeverASetIdFileAndTheOwnerKept) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner takes root";
  Workspace workspace;
  const std::string post = workspace.Path("BULLETIN/POST.TXT");
  ASSERT_EQ(chown(post.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(post.c_str(), 07755), 0);
  workspace.TakeSnapshot();
  const HeldRun trace(workspace, "openat", 65535);  // traced, never held
  const RunResult result = RunHeld(workspace, trace, "umask 077", nullptr);
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  const Identity after = IdentityOf(post);
  EXPECT_EQ(after.mode, 0755u);
  EXPECT_EQ(after.owner, 65534u);
  EXPECT_EQ(after.group, 65534u);
  EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), CleanRun().post);
  const std::string log = trace.Log();
  const std::size_t create = log.find(".POST.TXT.tnbul-");
  ASSERT_NE(create, std::string::npos) << log;
  const std::string line = log.substr(create, log.find('\n', create) - create);
  EXPECT_NE(line.find("O_EXCL"), std::string::npos) << line;
  EXPECT_NE(line.find(", 0755)"), std::string::npos) << "created with another mode: " << line;
  // A new bulletin gets 0666 less the umask, as any new file.
  EXPECT_EQ(IdentityOf(workspace.Path("BULLETIN/CALL.TXT")).mode, 0600u);
  workspace.ExpectNothingLost();
}

// A run as an ordinary user over a bulletin of another owner: it may not
// give the file away, so the new one is its own, with the old bits.
TEST(BulletinRacesTest, AnotherUsersRunMakesTheBulletinItsOwn) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "runs as user 65534 take root and setpriv";
  Workspace workspace;
  workspace.GiveToNobody();
  const std::string post = workspace.Path("BULLETIN/POST.TXT");
  ASSERT_EQ(chown(post.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(post.c_str(), 02640), 0);
  workspace.TakeSnapshot();
  const RunResult result = workspace.Run({"RUN.CFG"}, /*as_nobody=*/true);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  const Identity after = IdentityOf(post);
  EXPECT_EQ(after.mode, 0640u);
  EXPECT_EQ(after.owner, 65534u);
  EXPECT_EQ(after.group, 65534u);
  EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), CleanRun().post);
  workspace.ExpectNothingLost();
}

}  // namespace
}  // namespace faults
