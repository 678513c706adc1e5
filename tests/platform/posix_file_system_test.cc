/*
 * Runs PosixFileSystem against the real system, so that the kernel itself judges modes, links,
 * pipes, sockets and devices. Most tests work in a temporary directory that the fixture holds
 * open: entries are made, renamed and removed by name relative to that handle, while full paths
 * serve for opening to read and for checks made from outside the class. The calls checked for
 * failure return 0 or an errno value and pass their results back through pointers. Whatever a test
 * opens it also closes, except the held directory, which the fixture closes.
 */
#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "temp_dir_test_base.h"

namespace platform {
namespace {

// Keeps the test's directory open for as long as the test runs, so that the entry calls have a
// handle to work from.
class PosixFileSystemTest : public TempDirTest {
 protected:
  void SetUp() override {
    // The base comes first because dir belongs to it; TearDown runs the other way round and closes
    // the handle before the base finishes.
    TempDirTest::SetUp();
    ASSERT_EQ(fs.OpenDirectory(dir, &held), 0);
  }
  void TearDown() override {
    EXPECT_EQ(fs.CloseDirectory(held), 0);
    TempDirTest::TearDown();
  }
  PosixFileSystem fs;
  DirectoryHandle held = -1;  // the test's directory
};

TEST_F(PosixFileSystemTest, WriteThenReadBack) {
  FileHandle out;
  ASSERT_EQ(fs.CreateEntry(held, "b.txt", 0666, &out), 0);
  std::size_t put = 0;
  ASSERT_EQ(fs.Write(out, "hello\r\n", 7, &put), 0);
  EXPECT_EQ(put, 7u);
  EXPECT_EQ(fs.Sync(out), 0);
  EXPECT_EQ(fs.Close(out), 0);
  EXPECT_EQ(Get("b.txt"), "hello\r\n");

  FileHandle in;
  ASSERT_EQ(fs.OpenRead(Path("b.txt"), &in), 0);
  char buffer[16];
  std::size_t got = 0;
  // Asks for 16 bytes from offset 2 of a 7 byte file and gets the 5 that are left: a short count
  // at the end is no error. The file position must not move, or the Read that follows would not
  // start at the beginning and give "hel".
  ASSERT_EQ(fs.ReadAt(in, 2, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "llo\r\n");
  ASSERT_EQ(fs.Read(in, buffer, 3, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "hel");
  FileInfo info;
  ASSERT_EQ(fs.StatHandle(in, &info), 0);
  EXPECT_EQ(info.kind, FileKind::kRegular);
  EXPECT_EQ(info.size, 7u);
  EXPECT_EQ(fs.Close(in), 0);
}

TEST_F(PosixFileSystemTest, CreateEntryRefusesAnyEntryThereLinksIncluded) {
  Put("b.txt", "old and long");
  // A plain O_CREAT open would follow this link and make the file "nowhere". An exclusive create
  // refuses the link itself, whether or not its target exists.
  ASSERT_EQ(symlink("nowhere", Path("dangling").c_str()), 0);
  FileHandle out;
  EXPECT_EQ(fs.CreateEntry(held, "b.txt", 0666, &out), EEXIST);
  EXPECT_EQ(fs.CreateEntry(held, "dangling", 0666, &out), EEXIST);
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));
  EXPECT_EQ(Get("b.txt"), "old and long");
  ASSERT_EQ(fs.CreateEntry(held, "new.tmp", 0666, &out), 0);
  EXPECT_EQ(fs.Close(out), 0);
}

TEST_F(PosixFileSystemTest, HandlesAreCloseOnExecAndReadOpensReadOnly) {
  Put("TARNOVEL.DAT", "x");
  FileHandle in;
  ASSERT_EQ(fs.OpenRead(Path("TARNOVEL.DAT"), &in), 0);
  // F_GETFL returns the status flags along with the access mode, so the mode has to be masked out
  // before it is compared.
  EXPECT_EQ(fcntl(in, F_GETFL) & O_ACCMODE, O_RDONLY);
  // Without this flag a program started by exec would inherit the open file.
  EXPECT_NE(fcntl(in, F_GETFD) & FD_CLOEXEC, 0);
  std::size_t put = 0;
  EXPECT_EQ(fs.Write(in, "y", 1, &put), EBADF);
  EXPECT_EQ(fs.Close(in), 0);
  EXPECT_EQ(Get("TARNOVEL.DAT"), "x");

  FileHandle out;
  ASSERT_EQ(fs.CreateEntry(held, "o", 0666, &out), 0);
  EXPECT_NE(fcntl(out, F_GETFD) & FD_CLOEXEC, 0);
  EXPECT_EQ(fs.Close(out), 0);
  EXPECT_NE(fcntl(held, F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(PosixFileSystemTest, NewFilesTakeTheirModeLessTheUmaskNeverSetId) {
  // Fixed for the test, so that the result does not hang on the caller's umask: 0666 less 022 is
  // 0644.
  mode_t old_mask = umask(022);
  FileHandle out;
  ASSERT_EQ(fs.CreateEntry(held, "t", 0666, &out), 0);
  EXPECT_EQ(fs.Close(out), 0);
  // A umask does not cover the set-user-ID and set-group-ID bits, so CreateEntry has to drop 06000
  // itself. The remaining 0751 shares no bit with 022 and comes through whole.
  ASSERT_EQ(fs.CreateEntry(held, "e", 06751, &out), 0);
  EXPECT_EQ(fs.Close(out), 0);
  umask(old_mask);
  struct stat st;
  ASSERT_EQ(stat(Path("t").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_EQ(stat(Path("e").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0751u);
}

// What a new file gets, told without making one, and the umask left as it was.
TEST_F(PosixFileSystemTest, NewFileModeIsWhatCreateEntryGives) {
  // The umask can be read only by setting it; the 0 is a passing value, replaced at once by the
  // loop.
  const mode_t old_mask = umask(0);
  // From 0666 these leave 0644, 0444 and 0640. The second takes even the owner's right to write,
  // yet the file must still be created.
  for (const mode_t mask : {022, 0222, 027}) {
    SCOPED_TRACE(mask);
    umask(mask);
    const std::uint32_t told = fs.NewFileMode();
    // umask returns the mask it replaces, so this proves that NewFileMode put back what it found.
    EXPECT_EQ(umask(mask), mask);
    // CreateEntry refuses a name already there, so each mask needs its own. The number is written
    // in decimal: 022 gives "new18".
    const std::string name = "new" + std::to_string(mask);
    FileHandle out = -1;
    ASSERT_EQ(fs.CreateEntry(held, name, 0666, &out), 0);
    FileInfo info;
    ASSERT_EQ(fs.StatHandle(out, &info), 0);
    EXPECT_EQ(fs.Close(out), 0);
    EXPECT_EQ(info.mode & 0777, told);
  }
  umask(old_mask);
}

TEST_F(PosixFileSystemTest, StatKindsAndErrors) {
  Put("f", "abc");
  FileInfo info;
  ASSERT_EQ(fs.Stat(Path("f"), &info), 0);
  EXPECT_EQ(info.kind, FileKind::kRegular);
  EXPECT_EQ(info.size, 3u);
  EXPECT_GT(info.mtime_ns, 0);
  ASSERT_EQ(fs.Stat(dir, &info), 0);
  EXPECT_EQ(info.kind, FileKind::kDirectory);
  // A character device is neither file nor directory, and falls under kOther.
  ASSERT_EQ(fs.Stat("/dev/null", &info), 0);
  EXPECT_EQ(info.kind, FileKind::kOther);
  EXPECT_EQ(fs.Stat(Path("none"), &info), ENOENT);
  // A file stands where a directory is needed, which is told apart from a name that is simply
  // absent.
  EXPECT_EQ(fs.Stat(Path("f/below"), &info), ENOTDIR);
  FileHandle handle;
  EXPECT_EQ(fs.OpenRead(Path("none"), &handle), ENOENT);
  DirectoryHandle other = -1;
  EXPECT_EQ(fs.OpenDirectory(Path("nodir"), &other), ENOENT);
  EXPECT_EQ(fs.OpenDirectory(Path("f"), &other), ENOTDIR);
  EXPECT_EQ(fs.OpenEntryForWriting(held, ".", &handle), EISDIR);
}

// An entry is seen as it is, a link not followed, with what the host says
// about the file and its directory.
TEST_F(PosixFileSystemTest, StatEntrySeesLinksOwnersAndDirectories) {
  Put("f", "abc");
  ASSERT_EQ(symlink("f", Path("link").c_str()), 0);
  // Looking at the pipe does not open it, so no partner is needed at its other end.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  FileInfo info;
  ASSERT_EQ(fs.StatEntry(held, "link", &info), 0);
  EXPECT_EQ(info.kind, FileKind::kSymlink);
  ASSERT_EQ(fs.StatEntry(held, "fifo", &info), 0);
  EXPECT_EQ(info.kind, FileKind::kFifo);
  ASSERT_EQ(fs.StatEntry(held, "f", &info), 0);
  EXPECT_EQ(info.kind, FileKind::kRegular);
  // Ownership is compared with the effective ids, since those are what the kernel gives a new
  // file.
  EXPECT_EQ(info.owner, geteuid());
  EXPECT_EQ(info.group, getegid());
  EXPECT_EQ(info.links, 1u);
  EXPECT_FALSE(info.immutable);
  ASSERT_EQ(fs.StatEntry(held, ".", &info), 0);
  EXPECT_EQ(info.kind, FileKind::kDirectory);
  EXPECT_FALSE(info.no_new_files);
  EXPECT_TRUE(fs.MayCreateIn(held));
  std::string target;
  ASSERT_EQ(fs.ReadLinkEntry(held, "link", &target), 0);
  EXPECT_EQ(target, "f");
  // EINVAL means that the entry exists but is no link; a missing name gives ENOENT instead.
  EXPECT_EQ(fs.ReadLinkEntry(held, "f", &target), EINVAL);
  EXPECT_EQ(fs.StatEntry(held, "none", &info), ENOENT);

  DirectoryHandle proc = -1;
  // /proc takes no new files from anyone, root included, so the flag can be checked whoever runs
  // the test.
  ASSERT_EQ(fs.OpenDirectory("/proc", &proc), 0);
  ASSERT_EQ(fs.StatEntry(proc, ".", &info), 0);
  EXPECT_TRUE(info.no_new_files);
  EXPECT_EQ(fs.CloseDirectory(proc), 0);
}

// The held directory is where the work happens, wherever it has gone and
// whatever now has its old name.
TEST_F(PosixFileSystemTest, EntriesFollowTheHeldDirectoryNotItsName) {
  std::filesystem::create_directory(Path("sub"));
  DirectoryHandle sub = -1;
  ASSERT_EQ(fs.OpenDirectory(Path("sub"), &sub), 0);
  // The handle stays with the directory while its name goes to a new, empty one. A call that
  // looked the path up again would put its file in the new "sub", which the two exists checks
  // would show.
  std::filesystem::rename(Path("sub"), Path("moved"));
  std::filesystem::create_directory(Path("sub"));
  FileHandle out;
  ASSERT_EQ(fs.CreateEntry(sub, "t.tmp", 0644, &out), 0);
  EXPECT_EQ(fs.Close(out), 0);
  ASSERT_EQ(fs.RenameEntry(sub, "t.tmp", "BULL.TXT"), 0);
  EXPECT_TRUE(std::filesystem::exists(Path("moved/BULL.TXT")));
  EXPECT_FALSE(std::filesystem::exists(Path("sub/BULL.TXT")));
  EXPECT_EQ(fs.SyncDirectory(sub), 0);
  ASSERT_EQ(fs.RemoveEntry(sub, "BULL.TXT"), 0);
  EXPECT_EQ(fs.RemoveEntry(sub, "BULL.TXT"), ENOENT);
  EXPECT_EQ(fs.RenameEntry(sub, "none", "x"), ENOENT);
  EXPECT_EQ(fs.CloseDirectory(sub), 0);
}

// A directory that may be written and searched but not read still holds
// bulletins; only its sync is left to the system.
TEST_F(PosixFileSystemTest, WriteOnlyDirectoryIsHeldAllTheSame) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  std::filesystem::create_directory(Path("wx"));
  // The owner may write and search but not read: entries can be made and removed by name, but the
  // directory cannot be listed or opened for reading.
  ASSERT_EQ(chmod(Path("wx").c_str(), 0300), 0);
  DirectoryHandle wx = -1;
  ASSERT_EQ(fs.OpenDirectory(Path("wx"), &wx), 0);
  FileHandle out;
  ASSERT_EQ(fs.CreateEntry(wx, "t", 0644, &out), 0);
  EXPECT_EQ(fs.Close(out), 0);
  EXPECT_EQ(fs.RemoveEntry(wx, "t"), 0);
  // The handle that served the entry calls is refused for the sync, and the caller is told so by
  // EBADF rather than by a false 0.
  EXPECT_EQ(fs.SyncDirectory(wx), EBADF);
  EXPECT_EQ(fs.CloseDirectory(wx), 0);
  // The right to read comes back so that a cleanup can list the directory and remove it.
  chmod(Path("wx").c_str(), 0700);
}

TEST_F(PosixFileSystemTest, ScanDirectoryAndLinks) {
  Put("A.TXT", "");
  std::filesystem::create_directory(Path("sub"));
  ASSERT_EQ(symlink("A.TXT", Path("link").c_str()), 0);
  std::vector<std::string> names;
  auto collect = [&](std::string_view name) {
    names.emplace_back(name);
    return true;
  };
  ASSERT_EQ(fs.ScanDirectory(dir, collect), 0);
  // A directory gives its names in no set order. The list compared also shows that "." and ".."
  // are not passed to the visitor.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "link", "sub"}));
  // The visitor ends the scan early.
  int visited = 0;
  // Three entries are there, and the visitor returns false at the second: the count stays at 2,
  // and a scan stopped on purpose still returns 0.
  ASSERT_EQ(fs.ScanDirectory(dir, [&](std::string_view) { return ++visited < 2; }), 0);
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(fs.ScanDirectory(Path("A.TXT"), collect), ENOTDIR);
  EXPECT_EQ(fs.ScanDirectory(Path("none"), collect), ENOENT);

  std::string target;
  ASSERT_EQ(fs.ReadLink(Path("link"), &target), 0);
  EXPECT_EQ(target, "A.TXT");
  EXPECT_EQ(fs.ReadLink(Path("A.TXT"), &target), EINVAL);
  // readlink cuts a target short without an error when the buffer is too small, so a long one
  // shows that the whole text comes back.
  std::string long_target(1000, 'z');
  ASSERT_EQ(symlink(long_target.c_str(), Path("long").c_str()), 0);
  ASSERT_EQ(fs.ReadLink(Path("long"), &target), 0);
  EXPECT_EQ(target, long_target);
}

TEST_F(PosixFileSystemTest, DeviceAcceptsWrites) {
  DirectoryHandle dev = -1;
  ASSERT_EQ(fs.OpenDirectory("/dev", &dev), 0);
  FileHandle out;
  ASSERT_EQ(fs.OpenEntryForWriting(dev, "null", &out), 0);
  std::size_t put = 0;
  EXPECT_EQ(fs.Write(out, "abc", 3, &put), 0);
  EXPECT_EQ(put, 3u);
  EXPECT_EQ(fs.Close(out), 0);
  EXPECT_EQ(fs.CloseDirectory(dev), 0);
  // A regular file is never written in place.
  Put("f", "kept");
  // The same call that opens a device refuses a regular file with EEXIST, before a byte of it is
  // lost.
  EXPECT_EQ(fs.OpenEntryForWriting(held, "f", &out), EEXIST);
  EXPECT_EQ(Get("f"), "kept");
}

TEST_F(PosixFileSystemTest, FullDeviceReportsNoSpace) {
  DirectoryHandle dev = -1;
  ASSERT_EQ(fs.OpenDirectory("/dev", &dev), 0);
  FileHandle out;
  const int opened = fs.OpenEntryForWriting(dev, "full", &out);
  // Closed before the skip below, which would leave the test with the directory still open. The
  // file opened through it does not depend on it any more.
  EXPECT_EQ(fs.CloseDirectory(dev), 0);
  if (opened != 0) GTEST_SKIP() << "no /dev/full here";
  // A value Write could not give for 3 bytes, so the 0 checked below must have been set by the
  // failing call.
  std::size_t put = 99;
  EXPECT_EQ(fs.Write(out, "abc", 3, &put), ENOSPC);
  EXPECT_EQ(put, 0u);
  EXPECT_EQ(fs.Close(out), 0);
}

}  // namespace
TEST_F(PosixFileSystemTest, NoOpenWaitsForTheOtherEndOfAFifo) {
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
  FileHandle handle = -1;
  // Nobody writes: reading would wait, or see an empty file that is none.
  EXPECT_EQ(fs.OpenRead(Path("fifo"), &handle), EACCES);
  // Nobody reads: writing would wait for a reader.
  EXPECT_EQ(fs.OpenEntryForWriting(held, "fifo", &handle), ENXIO);
  // With a reader there, the bulletin goes into the pipe.
  const int reader = open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  // The reader has to be open before the next call, which would otherwise give ENXIO again.
  ASSERT_GE(reader, 0);
  ASSERT_EQ(fs.OpenEntryForWriting(held, "fifo", &handle), 0);
  std::size_t put = 0;
  ASSERT_EQ(fs.Write(handle, "abc", 3, &put), 0);
  EXPECT_EQ(put, 3u);
  char buffer[8];
  // The reader is non-blocking and the writer is still open, so bytes that never arrived would
  // show as an error here and not as a hang.
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 3);
  EXPECT_EQ(fs.Close(handle), 0);
  close(reader);
}

TEST_F(PosixFileSystemTest, OnlyAnOrdinaryFileOpensForReading) {
  ASSERT_EQ(mkdir(Path("dir").c_str(), 0755), 0);
  // Reached through a link on purpose: what counts is the file at the end of it, not the link.
  ASSERT_EQ(symlink("/dev/null", Path("device").c_str()), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = Path("socket");
  // sun_path is a short fixed array. A size strictly below it leaves room for the terminating
  // zero, which the zeroed address already holds.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Closing the socket does not remove the entry that bind made, so there is still a socket in the
  // directory to try to open.
  close(listener);
  FileHandle handle = -1;
  EXPECT_EQ(fs.OpenRead(Path("dir"), &handle), EISDIR);
  EXPECT_EQ(fs.OpenRead(Path("device"), &handle), EACCES);
  EXPECT_EQ(fs.OpenRead(Path("socket"), &handle), EACCES);
  Put("file", "x");
  ASSERT_EQ(fs.OpenRead(Path("file"), &handle), 0);
  EXPECT_EQ(fs.Close(handle), 0);
}

}  // namespace platform
