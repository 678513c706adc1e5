// The board's files spoiled in every way a disk can spoil them, each run
// with the real binary: the exit code and message, the board's files
// untouched, the bulletins the previous ones or complete new ones.
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bbsdata/layout.h"
#include "faults/fault_case.h"

namespace faults {
namespace {

using B = Bulletin;

void Remove(Workspace& w, const std::string& file) {
  ASSERT_EQ(unlink(w.Path("BOARD/" + file).c_str()), 0);
}

// The file's bytes, cut or grown by delta.
void Resize(Workspace& w, const std::string& file, long delta) {
  const std::string path = w.Path("BOARD/" + file);
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  ASSERT_EQ(truncate(path.c_str(), info.st_size + delta), 0);
}

// One byte at an offset of the file set to 255: a length byte that reaches
// far past its field.
void SetLengthByte(Workspace& w, const std::string& file, std::size_t offset) {
  std::string bytes = w.Read("BOARD/" + file);
  ASSERT_LT(offset, bytes.size());
  bytes[offset] = '\xFF';
  w.Write("BOARD/" + file, bytes);
}

std::vector<FaultCase> SpoiledFileCases() {
  std::vector<FaultCase> cases;
  // What each file's absence or shortness means: TARNOVEL.DAT is looked
  // for first (help screen), then read whole (100); USERS.DAT is opened
  // (2) and counted in whole records; CONFRENC.DAT is read by the "ca" of
  // the inclusion condition, and a missing one lets every user through.
  cases.push_back({"TARNOVEL.DAT missing", [](Workspace& w) { Remove(w, "TARNOVEL.DAT"); }, 1,
                   "Couldn't find BOARD\\TARNOVEL.DAT", B::kPrevious, B::kPrevious});
  cases.push_back({"TARNOVEL.DAT empty", [](Workspace& w) { Resize(w, "TARNOVEL.DAT", -9471); },
                   100, "0002", B::kPrevious, B::kPrevious});
  cases.push_back({"TARNOVEL.DAT one byte short",
                   [](Workspace& w) { Resize(w, "TARNOVEL.DAT", -1); }, 100, "0002", B::kPrevious,
                   B::kPrevious});
  cases.push_back({"TARNOVEL.DAT longer than its record",
                   [](Workspace& w) { Resize(w, "TARNOVEL.DAT", 100); }, 0, "", B::kBaseline,
                   B::kBaseline});
  cases.push_back({"TARNOVEL.DAT a directory",
                   [](Workspace& w) {
                     Remove(w, "TARNOVEL.DAT");
                     ASSERT_EQ(mkdir(w.Path("BOARD/TARNOVEL.DAT").c_str(), 0755), 0);
                   },
                   1, "Couldn't find BOARD\\TARNOVEL.DAT", B::kPrevious, B::kPrevious});

  cases.push_back({"USERS.DAT missing", [](Workspace& w) { Remove(w, "USERS.DAT"); }, 2, "0002",
                   B::kPrevious, B::kPrevious});
  // No users: every place shows the empty user.
  cases.push_back({"USERS.DAT empty", [](Workspace& w) { Resize(w, "USERS.DAT", -3 * 1567); }, 0,
                   "", B::kComplete, B::kComplete});
  // The third record (the excluded user) is cut short, so it is not a record.
  cases.push_back({"USERS.DAT one byte short", [](Workspace& w) { Resize(w, "USERS.DAT", -1); }, 0,
                   "", B::kBaseline, B::kBaseline});
  cases.push_back({"USERS.DAT longer than its records",
                   [](Workspace& w) { Resize(w, "USERS.DAT", 1000); }, 0, "", B::kBaseline,
                   B::kBaseline});
  cases.push_back({"USERS.DAT a directory",
                   [](Workspace& w) {
                     Remove(w, "USERS.DAT");
                     ASSERT_EQ(mkdir(w.Path("BOARD/USERS.DAT").c_str(), 0755), 0);
                   },
                   5, "0002", B::kPrevious, B::kPrevious});

  cases.push_back({"CONFRENC.DAT missing", [](Workspace& w) { Remove(w, "CONFRENC.DAT"); }, 0, "",
                   B::kBaseline, B::kBaseline});
  cases.push_back({"CONFRENC.DAT empty", [](Workspace& w) { Resize(w, "CONFRENC.DAT", -1674); },
                   100, "0003", B::kPrevious, B::kPrevious});
  cases.push_back({"CONFRENC.DAT one byte short",
                   [](Workspace& w) { Resize(w, "CONFRENC.DAT", -1); }, 100, "0003", B::kPrevious,
                   B::kPrevious});
  cases.push_back({"CONFRENC.DAT longer than its record",
                   [](Workspace& w) { Resize(w, "CONFRENC.DAT", 1); }, 0, "", B::kBaseline,
                   B::kBaseline});
  // A directory is no file: the conference counts as missing.
  cases.push_back({"CONFRENC.DAT a directory",
                   [](Workspace& w) {
                     Remove(w, "CONFRENC.DAT");
                     ASSERT_EQ(mkdir(w.Path("BOARD/CONFRENC.DAT").c_str(), 0755), 0);
                   },
                   0, "", B::kBaseline, B::kBaseline});
  return cases;
}

// The file replaced by a directory, a device (a link to /dev/null) or a
// listening socket.
void MakeDirectory(Workspace& w, const std::string& relative) {
  ASSERT_EQ(unlink(w.Path(relative).c_str()), 0);
  ASSERT_EQ(mkdir(w.Path(relative).c_str(), 0755), 0);
}
void MakeDevice(Workspace& w, const std::string& relative) {
  ASSERT_EQ(unlink(w.Path(relative).c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", w.Path(relative).c_str()), 0);
}
void MakeSocket(Workspace& w, const std::string& relative) {
  ASSERT_EQ(unlink(w.Path(relative).c_str()), 0);
  const std::string path = w.Path(relative);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path) << path;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // The socket file stays after the descriptor is closed.
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

bool IsTmpfs(const std::string& dir) {
  struct statfs info;
  return statfs(dir.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC;
}

// Workspaces made while it lives lie under dir ($TMPDIR set to it).
class TempRootOverride {
 public:
  explicit TempRootOverride(const std::string& dir) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~TempRootOverride() {
    if (saved_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", saved_.c_str(), 1);
    }
  }
  TempRootOverride(const TempRootOverride&) = delete;
  TempRootOverride& operator=(const TempRootOverride&) = delete;

 private:
  std::string saved_;
};

// A tmpfs to make workspaces on: /dev/shm, or one mounted (as root) on a
// scratch directory for the test; "" and a reason when there is none.
class Tmpfs {
 public:
  Tmpfs() {
    if (IsTmpfs("/dev/shm") && access("/dev/shm", W_OK) == 0) {
      dir_ = "/dev/shm";
      return;
    }
    if (geteuid() != 0) {
      reason_ = "/dev/shm is no writable tmpfs and only root may mount one";
      return;
    }
    mounted_ = testsupport::MakeTempDir("tmpfs");
    const std::string mount = "mount -t tmpfs -o size=16m tnbul-test '" + mounted_ + "'";
    if (mounted_.empty() || std::system(mount.c_str()) != 0 || !IsTmpfs(mounted_)) {
      reason_ = "mounting a tmpfs failed";
      return;
    }
    dir_ = mounted_;
  }
  ~Tmpfs() {
    if (mounted_.empty()) return;
    if (!dir_.empty()) {
      EXPECT_EQ(std::system(("umount '" + mounted_ + "'").c_str()), 0);
    }
    rmdir(mounted_.c_str());
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;

  const std::string& dir() const { return dir_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string dir_;
  std::string mounted_;
  std::string reason_;
};

// A USERS.DAT that is no ordinary file stops the run before any bulletin
// is touched, whatever size the file system gives it (on tmpfs a directory
// is smaller than one record). The names that are looked for first stay
// "not there".
std::vector<FaultCase> NoOrdinaryFileCases() {
  return {
      {"USERS.DAT a directory", [](Workspace& w) { MakeDirectory(w, "BOARD/USERS.DAT"); }, 5,
       "0002", B::kPrevious, B::kPrevious},
      {"USERS.DAT a device", [](Workspace& w) { MakeDevice(w, "BOARD/USERS.DAT"); }, 5, "0002",
       B::kPrevious, B::kPrevious},
      {"USERS.DAT a socket", [](Workspace& w) { MakeSocket(w, "BOARD/USERS.DAT"); }, 5, "0002",
       B::kPrevious, B::kPrevious},
      {"TARNOVEL.DAT a directory", [](Workspace& w) { MakeDirectory(w, "BOARD/TARNOVEL.DAT"); }, 1,
       "Couldn't find BOARD\\TARNOVEL.DAT", B::kPrevious, B::kPrevious},
      {"CONFRENC.DAT a directory", [](Workspace& w) { MakeDirectory(w, "BOARD/CONFRENC.DAT"); }, 0,
       "", B::kBaseline, B::kBaseline},
      {"CONFRENC.DAT a device", [](Workspace& w) { MakeDevice(w, "BOARD/CONFRENC.DAT"); }, 0, "",
       B::kBaseline, B::kBaseline},
      // The pair is skipped: the previous bulletin stays.
      {"a template a directory", [](Workspace& w) { MakeDirectory(w, "TEMPLATES/POST.TPL"); }, 0,
       "", B::kPrevious, B::kBaseline},
  };
}

TEST(BoardFilesTest, NoOrdinaryFileOnTheDisk) {
  for (const FaultCase& fault : NoOrdinaryFileCases()) RunFaultCase(fault);
}

TEST(BoardFilesTest, NoOrdinaryFileOnATmpfs) {
  const Tmpfs tmpfs;
  if (tmpfs.dir().empty()) GTEST_SKIP() << tmpfs.reason();
  CleanRun();  // the baseline on the ordinary disk, before TMPDIR changes
  const TempRootOverride root(tmpfs.dir());
  for (const FaultCase& fault : NoOrdinaryFileCases()) RunFaultCase(fault);
}

TEST(BoardFilesTest, MissingEmptyShortLongOrADirectory) {
  for (const FaultCase& fault : SpoiledFileCases()) RunFaultCase(fault);
}

TEST(BoardFilesTest, EveryStringFieldWithALengthByteOf255) {
  namespace uo = bbsdata::user_offset;
  constexpr std::size_t kSecondRecord = bbsdata::kUserRecordSize;
  constexpr std::size_t kLastRecord = 2 * bbsdata::kUserRecordSize;
  const std::vector<FaultCase> cases = {
      // DataDir runs on into the zero bytes behind it, and a name holding
      // a NUL byte names no path.
      {"DataDir", [](Workspace& w) { SetLengthByte(w, "TARNOVEL.DAT", 0); }, 3, "0002",
       B::kPrevious, B::kPrevious},
      // The names reach into the fields behind them, never past the record.
      {"Name of the first place", [](Workspace& w) { SetLengthByte(w, "USERS.DAT", uo::kName); }, 0,
       "", B::kComplete, B::kComplete},
      {"Name of the last record",
       [](Workspace& w) { SetLengthByte(w, "USERS.DAT", kLastRecord + uo::kName); }, 0, "",
       B::kBaseline, B::kBaseline},
      // No template shows these, and no condition reads them.
      {"SecondName",
       [](Workspace& w) { SetLengthByte(w, "USERS.DAT", kSecondRecord + uo::kSecondName); }, 0, "",
       B::kBaseline, B::kBaseline},
      {"BirthDate",
       [](Workspace& w) {
         SetLengthByte(w, "USERS.DAT", uo::kBirthDate);
         SetLengthByte(w, "USERS.DAT", kLastRecord + uo::kBirthDate);
       },
       0, "", B::kBaseline, B::kBaseline},
      // Entry A's condition runs on into the entries behind it; entry Z's
      // is cut at the end of the record.
      {"EntryAcs of A and Z",
       [](Workspace& w) {
         SetLengthByte(w, "CONFRENC.DAT", 1 * bbsdata::kConferenceEntrySize);
         SetLengthByte(w, "CONFRENC.DAT", 26 * bbsdata::kConferenceEntrySize);
       },
       0, "", B::kComplete, B::kComplete},
  };
  for (const FaultCase& fault : cases) RunFaultCase(fault);
}

}  // namespace
}  // namespace faults
