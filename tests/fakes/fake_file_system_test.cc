/*
 * Checks the in-memory disk against Linux results, mostly by comparing errno values and then
 * looking at the disk to see what a call did or left alone. Tests lay out a tree with the
 * uncounted setup calls, drive it through handles or paths, and read the outcome back with
 * Contents, Exists or AllPaths. Handles opened in a test are closed there too, and several tests
 * end on OpenHandles to prove it. The stop-request test builds a whole FakeHost instead of using
 * the fixture, because the stop flag lives in the host's process and not in the file system.
 */
#include "fakes/fake_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "fakes/fake_host.h"

namespace fakes {
namespace {

using Op = FakeFileSystem::Op;
using platform::FileHandle;
using platform::FileInfo;
using platform::FileKind;

// GoogleTest builds a new fixture object for each test, so files, open handles, call counts,
// pending injected failures and the fake clock never carry over from one test to the next.
class FakeFileSystemTest : public ::testing::Test {
 protected:
  // Reads a whole file through the interface, or "<errno N>".
  std::string ReadAll(const std::string& path) {
    FileHandle handle;
    if (int error = fs.OpenRead(path, &handle)) return "<errno " + std::to_string(error) + ">";
    std::string out;
    // Kept tiny so that a read takes several calls and depends on the handle's position moving on:
    // "abcdefg" arrives as 3, 3 and 1 bytes, then a read of 0 bytes marks the end.
    char buffer[3];
    for (;;) {
      std::size_t got = 0;
      int error = fs.Read(handle, buffer, sizeof buffer, &got);
      EXPECT_EQ(error, 0);
      // EXPECT_EQ doesn't leave the function, so a failing read has to break out here or the loop
      // could spin forever.
      if (error != 0 || got == 0) break;
      out.append(buffer, got);
    }
    EXPECT_EQ(fs.Close(handle), 0);
    return out;
  }

  // Creates or truncates path and writes bytes in one call. The handle is closed even when the
  // write fails, and the write's error wins over the close's, so the caller sees the first thing
  // that went wrong.
  int WriteFile(const std::string& path, const std::string& bytes) {
    FileHandle handle;
    if (int error = fs.CreateTruncate(path, &handle)) return error;
    std::size_t put = 0;
    int error = fs.Write(handle, bytes.data(), bytes.size(), &put);
    int close_error = fs.Close(handle);
    return error != 0 ? error : close_error;
  }

  FakeFileSystem fs;
};

TEST_F(FakeFileSystemTest, StartsWithRootAndCurrentDirectory) {
  // AllPaths leaves out "/", which is why the root is checked through Stat below.
  EXPECT_EQ(fs.AllPaths(), (std::vector<std::string>{"/home", "/home/sysop"}));
  FileInfo info;
  ASSERT_EQ(fs.Stat("/", &info), 0);
  EXPECT_EQ(info.kind, FileKind::kDirectory);
  ASSERT_EQ(fs.Stat(".", &info), 0);
  EXPECT_EQ(info.kind, FileKind::kDirectory);
}

TEST_F(FakeFileSystemTest, AddFileCreatesParentsAndReadsBack) {
  fs.AddFile("/srv/bbs/data/USERS.DAT", "abcdefg");
  EXPECT_TRUE(fs.Exists("/srv/bbs/data"));
  EXPECT_EQ(ReadAll("/srv/bbs/data/USERS.DAT"), "abcdefg");
  EXPECT_EQ(fs.Contents("/srv/bbs/data/USERS.DAT"), "abcdefg");
  FileInfo info;
  ASSERT_EQ(fs.Stat("/srv/bbs/data/USERS.DAT", &info), 0);
  EXPECT_EQ(info.kind, FileKind::kRegular);
  EXPECT_EQ(info.size, 7u);
}

// As the hosts: once the process is asked to stop, opens, scans, reads and
// writes fail with EINTR; what a cleanup needs (close, remove) still works.
TEST(FakeFileSystemStopTest, AStopRequestFailsOpensReadsAndWritesButNotTheCleanup) {
  // The disk and the process belong to the same host here, so setting the process's flag reaches
  // the disk's calls.
  FakeHost host;
  host.files.AddFile("/a", "bytes");
  FileHandle reading;
  ASSERT_EQ(host.files.OpenRead("/a", &reading), 0);
  platform::DirectoryHandle root;
  ASSERT_EQ(host.files.OpenDirectory("/", &root), 0);
  FileHandle writing;
  // All three handles must be opened before the flag is set, since opens are refused afterwards.
  ASSERT_EQ(host.files.CreateEntry(root, "b", 0644, &writing), 0);
  host.process.break_requested = true;
  char buffer[4];
  std::size_t done = 0;
  EXPECT_EQ(host.files.Read(reading, buffer, sizeof buffer, &done), EINTR);
  EXPECT_EQ(host.files.ReadAt(reading, 0, buffer, sizeof buffer, &done), EINTR);
  EXPECT_EQ(host.files.Write(writing, "x", 1, &done), EINTR);
  FileHandle again;
  EXPECT_EQ(host.files.OpenRead("/a", &again), EINTR);
  EXPECT_EQ(host.files.CreateEntry(root, "c", 0644, &again), EINTR);
  platform::DirectoryHandle other;
  EXPECT_EQ(host.files.OpenDirectory("/", &other), EINTR);
  EXPECT_EQ(host.files.ScanDirectory("/", [](std::string_view) { return true; }), EINTR);
  // From here on the flag is still set: closing both files, removing the entry and releasing the
  // directory must work, or a stopped program could not tidy up its temporary files.
  EXPECT_EQ(host.files.Close(reading), 0);
  EXPECT_EQ(host.files.Close(writing), 0);
  EXPECT_EQ(host.files.RemoveEntry(root, "b"), 0);
  EXPECT_EQ(host.files.CloseDirectory(root), 0);
  EXPECT_FALSE(host.files.Exists("/b"));
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

TEST_F(FakeFileSystemTest, NamesAreCaseSensitive) {
  fs.AddFile("/bbs/Run.cfg", "x");
  FileInfo info;
  EXPECT_EQ(fs.Stat("/bbs/RUN.CFG", &info), ENOENT);
  // Case matters in the directory part of a path as well as in the last name.
  EXPECT_EQ(fs.Stat("/BBS/Run.cfg", &info), ENOENT);
  EXPECT_EQ(fs.Stat("/bbs/Run.cfg", &info), 0);
}

TEST_F(FakeFileSystemTest, RelativePathsResolveAgainstCurrentDirectory) {
  // Setup calls resolve relative paths too, so this file lands in /home/sysop.
  fs.AddFile("run.cfg", "rel");
  EXPECT_EQ(fs.Contents("/home/sysop/run.cfg"), "rel");
  EXPECT_EQ(ReadAll("./run.cfg"), "rel");
  EXPECT_EQ(ReadAll("../sysop/./run.cfg"), "rel");
  fs.AddDirectory("/srv");
  fs.current_directory = "/srv";
  // current_directory is consulted at each call, so the same relative name now means /srv/run.cfg,
  // which doesn't exist; errno 2 is ENOENT.
  EXPECT_EQ(ReadAll("run.cfg"), "<errno 2>");
  // ".." at the root stays at the root, so this is /home/sysop/run.cfg.
  EXPECT_EQ(ReadAll("/../home/sysop/run.cfg"), "rel");
}

TEST_F(FakeFileSystemTest, LookupErrorsMatchLinux) {
  fs.AddFile("/bbs/file", "x");
  FileInfo info;
  FileHandle handle;
  EXPECT_EQ(fs.Stat("/bbs/missing", &info), ENOENT);
  EXPECT_EQ(fs.Stat("/nodir/missing", &info), ENOENT);
  EXPECT_EQ(fs.Stat("/bbs/file/below", &info), ENOTDIR);
  // A trailing slash demands a directory, so a regular file fails even though its name is right.
  EXPECT_EQ(fs.Stat("/bbs/file/", &info), ENOTDIR);
  // An empty path is an error and does not stand for the current directory, as "." does.
  EXPECT_EQ(fs.Stat("", &info), ENOENT);
  // Unlike AddFile, opening for writing never makes missing parent directories.
  EXPECT_EQ(fs.CreateTruncate("/nodir/new", &handle), ENOENT);
  EXPECT_EQ(fs.CreateTruncate("/bbs/file/new", &handle), ENOTDIR);
  EXPECT_EQ(fs.CreateTruncate("/bbs", &handle), EISDIR);
  EXPECT_EQ(fs.OpenHandles(), 0);
}

TEST_F(FakeFileSystemTest, CreateTruncateReplacesAndCreateExclusiveRefuses) {
  fs.AddFile("/out/BULL.TXT", "old contents");
  // The new contents are shorter than the old, so without truncation the file would read "new
  // contents".
  ASSERT_EQ(WriteFile("/out/BULL.TXT", "new"), 0);
  EXPECT_EQ(fs.Contents("/out/BULL.TXT"), "new");
  ASSERT_EQ(WriteFile("/out/other.txt", "made"), 0);
  EXPECT_EQ(fs.Contents("/out/other.txt"), "made");

  FileHandle handle;
  EXPECT_EQ(fs.CreateExclusive("/out/BULL.TXT", &handle), EEXIST);
  ASSERT_EQ(fs.CreateExclusive("/out/fresh.tmp", &handle), 0);
  EXPECT_TRUE(fs.Exists("/out/fresh.tmp"));
  EXPECT_EQ(fs.Contents("/out/fresh.tmp"), "");
  EXPECT_EQ(fs.Close(handle), 0);
}

TEST_F(FakeFileSystemTest, HandlesKeepTheirDirection) {
  fs.AddFile("/f", "abc");
  FileHandle reader;
  FileHandle writer;
  ASSERT_EQ(fs.OpenRead("/f", &reader), 0);
  ASSERT_EQ(fs.CreateTruncate("/g", &writer), 0);
  char buffer[4];
  // Starts at a nonzero value so the check below proves that a refused write sets the count to 0
  // rather than leaving it untouched.
  std::size_t count = 99;
  EXPECT_EQ(fs.Write(reader, "x", 1, &count), EBADF);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(fs.Read(writer, buffer, 1, &count), EBADF);
  // A number that was never handed out; handles are numbered upwards from 3.
  EXPECT_EQ(fs.Read(12345, buffer, 1, &count), EBADF);
  EXPECT_EQ(fs.Close(reader), 0);
  EXPECT_EQ(fs.Close(reader), EBADF);
  EXPECT_EQ(fs.Close(writer), 0);
}

TEST_F(FakeFileSystemTest, ReadAtDoesNotMoveThePosition) {
  fs.AddFile("/rec", "0123456789");
  FileHandle handle;
  ASSERT_EQ(fs.OpenRead("/rec", &handle), 0);
  char buffer[8] = {};
  std::size_t got = 0;
  // Asks for 8 bytes at offset 6 of a 10-byte file, so only the last 4 come back, and a short read
  // is no error.
  ASSERT_EQ(fs.ReadAt(handle, 6, buffer, 8, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "6789");
  // Reading exactly at the end succeeds with 0 bytes, the same end-of-file signal that Read gives.
  ASSERT_EQ(fs.ReadAt(handle, 10, buffer, 8, &got), 0);
  EXPECT_EQ(got, 0u);
  // Starts at byte 0, which shows that neither ReadAt above moved the position.
  ASSERT_EQ(fs.Read(handle, buffer, 2, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "01");
  FileInfo info;
  ASSERT_EQ(fs.StatHandle(handle, &info), 0);
  EXPECT_EQ(info.size, 10u);
  EXPECT_EQ(fs.Close(handle), 0);
}

TEST_F(FakeFileSystemTest, ReadOnlyFileOpensOnlyForReading) {
  fs.AddFile("/bbs/TARNOVEL.DAT", "sys");
  fs.SetReadOnly("/bbs/TARNOVEL.DAT");
  EXPECT_EQ(ReadAll("/bbs/TARNOVEL.DAT"), "sys");
  FileHandle handle;
  EXPECT_EQ(fs.CreateTruncate("/bbs/TARNOVEL.DAT", &handle), EACCES);
  // The refusal must come before the truncation, or the protected file would now be empty.
  EXPECT_EQ(fs.Contents("/bbs/TARNOVEL.DAT"), "sys");
}

TEST_F(FakeFileSystemTest, ReadOnlyDirectoryRefusesChanges) {
  fs.AddFile("/ro/kept", "k");
  fs.AddFile("/rw/moving", "m");
  fs.SetReadOnly("/ro");
  FileHandle handle;
  EXPECT_EQ(fs.CreateTruncate("/ro/new", &handle), EACCES);
  EXPECT_EQ(fs.CreateExclusive("/ro/new", &handle), EACCES);
  EXPECT_EQ(fs.Remove("/ro/kept"), EACCES);
  // Renaming changes both directories, so a read-only target directory is enough to refuse it, and
  // the source must stay where it was.
  EXPECT_EQ(fs.Rename("/rw/moving", "/ro/moving"), EACCES);
  EXPECT_FALSE(fs.Exists("/ro/new"));
  EXPECT_TRUE(fs.Exists("/rw/moving"));
  EXPECT_EQ(WriteFile("/ro/kept", "changed"), 0);  // the file itself is writable
}

TEST_F(FakeFileSystemTest, FullDiskPutsNothing) {
  FileHandle handle;
  // Opened while there is still room, so that only the write meets the full disk.
  ASSERT_EQ(fs.CreateTruncate("/out", &handle), 0);
  std::size_t put = 99;
  fs.disk_full = true;
  EXPECT_EQ(fs.Write(handle, "abc", 3, &put), ENOSPC);
  EXPECT_EQ(put, 0u);
  fs.disk_full = false;
  EXPECT_EQ(fs.Write(handle, "abc", 3, &put), 0);
  EXPECT_EQ(put, 3u);
  EXPECT_EQ(fs.Close(handle), 0);
  // The refused write left no bytes and did not advance the position, so the retry doesn't leave a
  // gap or a doubled "abc".
  EXPECT_EQ(fs.Contents("/out"), "abc");
}

TEST_F(FakeFileSystemTest, DeviceSwallowsWritesAndRefusesToBeRead) {
  fs.AddDevice("/dev/null");
  FileInfo info;
  ASSERT_EQ(fs.Stat("/dev/null", &info), 0);
  EXPECT_EQ(info.kind, FileKind::kOther);
  FileHandle handle;
  ASSERT_EQ(fs.CreateTruncate("/dev/null", &handle), 0);
  std::size_t put = 0;
  fs.disk_full = true;  // a device is no disk
  EXPECT_EQ(fs.Write(handle, "abc", 3, &put), 0);
  EXPECT_EQ(put, 3u);
  EXPECT_EQ(fs.Close(handle), 0);
  // Only an ordinary file opens for reading; a directory says so.
  EXPECT_EQ(ReadAll("/dev/null"), "<errno " + std::to_string(EACCES) + ">");
  fs.AddDirectory("/dir");
  EXPECT_EQ(ReadAll("/dir"), "<errno " + std::to_string(EISDIR) + ">");
}

TEST_F(FakeFileSystemTest, SymlinksAreFollowedExceptWhereLinuxDoesNot) {
  fs.AddFile("/real/data/USERS.DAT", "users");
  // A relative target is taken from the directory holding the link, here /bbs, and not from
  // current_directory: /bbs/../real/data is /real/data.
  fs.AddSymlink("/bbs/data", "../real/data");
  fs.AddSymlink("/bbs/abs", "/real/data/USERS.DAT");
  fs.AddSymlink("/bbs/dangling", "/real/data/NEW.DAT");
  fs.AddSymlink("/bbs/loop", "/bbs/loop");
  EXPECT_EQ(ReadAll("/bbs/data/USERS.DAT"), "users");
  EXPECT_EQ(ReadAll("/bbs/abs"), "users");
  FileInfo info;
  // Stat follows the link and finds no target, while Exists asks about the link itself.
  EXPECT_EQ(fs.Stat("/bbs/dangling", &info), ENOENT);
  EXPECT_TRUE(fs.Exists("/bbs/dangling"));
  EXPECT_EQ(fs.Stat("/bbs/loop", &info), ELOOP);
  std::string target;
  // ReadLink gives the target text as it was stored, not resolved to an absolute path.
  ASSERT_EQ(fs.ReadLink("/bbs/data", &target), 0);
  EXPECT_EQ(target, "../real/data");
  EXPECT_EQ(fs.ReadLink("/real/data/USERS.DAT", &target), EINVAL);

  // Creating through a dangling link creates its target; O_EXCL refuses it.
  FileHandle handle;
  EXPECT_EQ(fs.CreateExclusive("/bbs/dangling", &handle), EEXIST);
  ASSERT_EQ(WriteFile("/bbs/dangling", "made"), 0);
  EXPECT_EQ(fs.Contents("/real/data/NEW.DAT"), "made");
}

TEST_F(FakeFileSystemTest, ScanDirectoryGivesOnlyDirectChildren) {
  fs.AddFile("/bbs/A.TXT", "");
  fs.AddFile("/bbs/sub/B.TXT", "");
  fs.AddFile("/bbs/a.txt/inside", "");
  // Shares the text "/bbs" without being inside it. As '-' sorts before '/', its path falls
  // between "/bbs" and "/bbs/A.TXT" in the sorted map, so a plain prefix match or an early stop
  // there would give a wrong listing.
  fs.AddFile("/bbs-other/C.TXT", "");
  std::vector<std::string> names;
  auto collect = [&](std::string_view name) {
    names.emplace_back(name);
    return true;
  };
  ASSERT_EQ(fs.ScanDirectory("/bbs", collect), 0);
  // Names come in byte order, capitals first. Each directory below /bbs appears once, and what it
  // holds is not listed.
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "a.txt", "sub"}));
  names.clear();
  ASSERT_EQ(fs.ScanDirectory("/", collect), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"bbs", "bbs-other", "home"}));
  int visited = 0;
  // A visitor that returns false ends the scan early with success: the second call returns 2 < 2,
  // so the third entry is never visited.
  ASSERT_EQ(fs.ScanDirectory("/bbs", [&](std::string_view) { return ++visited < 2; }), 0);
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(fs.ScanDirectory("/bbs/A.TXT", collect), ENOTDIR);
  EXPECT_EQ(fs.ScanDirectory("/none", collect), ENOENT);
  // Searchable but not listable; a failure in the middle of a listing.
  fs.SetUnreadable("/bbs");
  EXPECT_EQ(fs.ScanDirectory("/bbs", collect), EACCES);
  platform::FileInfo info;
  EXPECT_EQ(fs.Stat("/bbs/A.TXT", &info), 0);
  names.clear();
  // Counted from now, so the entries reached by earlier scans don't matter. "bbs" is delivered,
  // then the scan fails on reaching "bbs-other"; a caller may already have acted on part of a
  // listing when the error arrives.
  fs.FailNth(Op::kScanEntry, 2, EIO);
  EXPECT_EQ(fs.ScanDirectory("/", collect), EIO);
  EXPECT_EQ(names, (std::vector<std::string>{"bbs"}));
}

TEST_F(FakeFileSystemTest, RenameReplacesFilesAndMovesDirectories) {
  fs.AddFile("/out/b.tmp", "new");
  fs.AddFile("/out/BULL.TXT", "old");
  ASSERT_EQ(fs.Rename("/out/b.tmp", "/out/BULL.TXT"), 0);
  EXPECT_FALSE(fs.Exists("/out/b.tmp"));
  EXPECT_EQ(fs.Contents("/out/BULL.TXT"), "new");

  fs.AddFile("/tree/x/y", "deep");
  ASSERT_EQ(fs.Rename("/tree", "/moved"), 0);
  EXPECT_EQ(fs.Contents("/moved/x/y"), "deep");
  EXPECT_FALSE(fs.Exists("/tree"));

  fs.AddDirectory("/full/inside");
  fs.AddDirectory("/empty");
  EXPECT_EQ(fs.Rename("/moved", "/full"), ENOTEMPTY);
  // A directory can't move into its own subtree, as that would cut it off from the root.
  EXPECT_EQ(fs.Rename("/moved", "/moved/x/z"), EINVAL);
  EXPECT_EQ(fs.Rename("/moved", "/out/BULL.TXT"), ENOTDIR);
  EXPECT_EQ(fs.Rename("/out/BULL.TXT", "/empty"), EISDIR);
  EXPECT_EQ(fs.Rename("/none", "/out/x"), ENOENT);
  EXPECT_EQ(fs.Rename("/out/BULL.TXT", "/none/x"), ENOENT);
  // An empty directory may be replaced by another directory. The contents found afterwards also
  // show that the refused renames above left /moved whole.
  ASSERT_EQ(fs.Rename("/moved", "/empty"), 0);
  EXPECT_EQ(fs.Contents("/empty/x/y"), "deep");
}

TEST_F(FakeFileSystemTest, RemoveUnlinksButOpenHandlesStillRead) {
  fs.AddFile("/t.tmp", "still here");
  FileHandle handle;
  ASSERT_EQ(fs.OpenRead("/t.tmp", &handle), 0);
  // Only the name goes away: the open handle shares ownership of the node, so its bytes live until
  // the handle is closed.
  ASSERT_EQ(fs.Remove("/t.tmp"), 0);
  EXPECT_FALSE(fs.Exists("/t.tmp"));
  char buffer[16];
  std::size_t got = 0;
  ASSERT_EQ(fs.Read(handle, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "still here");
  EXPECT_EQ(fs.Close(handle), 0);
  EXPECT_EQ(fs.Remove("/t.tmp"), ENOENT);
  EXPECT_EQ(fs.Remove("/home"), EISDIR);
}

TEST_F(FakeFileSystemTest, FailNthFailsExactlyTheNthCallFromNow) {
  fs.AddFile("/f", "abc");
  FileHandle handle;
  ASSERT_EQ(fs.OpenRead("/f", &handle), 0);
  EXPECT_EQ(fs.Calls(Op::kOpenRead), 1);
  fs.FailNth(Op::kRead, 2, EIO);
  char c;
  std::size_t got = 0;
  EXPECT_EQ(fs.Read(handle, &c, 1, &got), 0);
  EXPECT_EQ(got, 1u);
  EXPECT_EQ(fs.Read(handle, &c, 1, &got), EIO);
  EXPECT_EQ(got, 0u);
  // Delivers 'b', the byte the failed call would have read, so a caller can retry without losing
  // data.
  EXPECT_EQ(fs.Read(handle, &c, 1, &got), 0);  // the failed call read nothing
  EXPECT_EQ(c, 'b');
  EXPECT_EQ(fs.Calls(Op::kRead), 3);
  EXPECT_EQ(fs.Calls(Op::kWrite), 0);
  EXPECT_EQ(fs.Close(handle), 0);
}

TEST_F(FakeFileSystemTest, InjectedFailuresChangeNothing) {
  fs.AddFile("/a", "a");
  FileHandle handle = -1;
  platform::DirectoryHandle root = -1;
  // Injection needs the counted calls that take a directory handle; the by-path Rename and Remove
  // are never failed on purpose.
  ASSERT_EQ(fs.OpenDirectory("/", &root), 0);
  fs.FailNth(Op::kCreateEntry, 1, EMFILE);
  EXPECT_EQ(fs.CreateEntry(root, "c", 0644, &handle), EMFILE);
  EXPECT_FALSE(fs.Exists("/c"));
  fs.FailNth(Op::kRenameEntry, 1, EIO);
  EXPECT_EQ(fs.RenameEntry(root, "a", "b"), EIO);
  fs.FailNth(Op::kRemoveEntry, 1, EIO);
  EXPECT_EQ(fs.RemoveEntry(root, "a"), EIO);
  EXPECT_EQ(fs.CloseDirectory(root), 0);
  EXPECT_TRUE(fs.Exists("/a"));
  EXPECT_FALSE(fs.Exists("/b"));
  fs.FailNth(Op::kStat, 1, EACCES);
  FileInfo info;
  EXPECT_EQ(fs.Stat("/a", &info), EACCES);
  // An injected failure strikes once and is then used up.
  EXPECT_EQ(fs.Stat("/a", &info), 0);
  EXPECT_EQ(fs.OpenHandles(), 0);
}

TEST_F(FakeFileSystemTest, FailedCloseStillReleasesTheHandle) {
  fs.AddFile("/a", "a");
  FileHandle handle;
  ASSERT_EQ(fs.OpenRead("/a", &handle), 0);
  fs.FailNth(Op::kClose, 1, EIO);
  // The error is reported but the handle is gone all the same, so a caller must not close it
  // again; a second try gets EBADF.
  EXPECT_EQ(fs.Close(handle), EIO);
  EXPECT_EQ(fs.OpenHandles(), 0);
  EXPECT_EQ(fs.Close(handle), EBADF);
}

TEST_F(FakeFileSystemTest, WritesAdvanceTheModificationTime) {
  fs.AddFile("/a", "");
  std::int64_t before = fs.MtimeNs("/a");
  ASSERT_EQ(WriteFile("/a", "x"), 0);
  // Each change moves a fake clock on by 1 ms, so the time is strictly later without the test
  // having to wait.
  EXPECT_GT(fs.MtimeNs("/a"), before);
  fs.SetMtimeNs("/a", 42);
  EXPECT_EQ(fs.MtimeNs("/a"), 42);
}

}  // namespace
}  // namespace fakes
