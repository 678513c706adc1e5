// The fake disk's change watch: fired by what would fire inotify, and by
// nothing else.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"

namespace fakes {
namespace {

using Op = FakeFileSystem::Op;

// Starts each test with two files in /bbs and one in /elsewhere, so that a change can hit the
// watched file, only its directory, or neither.
class FakeFileWatchTest : public ::testing::Test {
 protected:
  FakeFileWatchTest() {
    fs.AddFile("/bbs/watched.dat", "bytes");
    fs.AddFile("/bbs/neighbour.dat", "bytes");
    fs.AddFile("/elsewhere/file.dat", "bytes");
  }
  // Watches the file and its directory, as a reader of the file would.
  platform::WatchHandle WatchFile() {
    platform::WatchHandle handle = -1;
    // Not an ASSERT: a fatal assertion returns without a value, which a function that returns a
    // handle cannot do.
    EXPECT_EQ(fs.Watch({"/bbs", "/bbs/watched.dat"}, &handle), 0);
    return handle;
  }
  // Takes the create, write and close calls a program would make, where AddFile sets a file up
  // directly. A failed ASSERT here ends only this helper, not the test that called it.
  void Write(const std::string& path, const std::string& bytes) {
    platform::FileHandle handle = -1;
    ASSERT_EQ(fs.CreateTruncate(path, &handle), 0);
    std::size_t put = 0;
    ASSERT_EQ(fs.Write(handle, bytes.data(), bytes.size(), &put), 0);
    ASSERT_EQ(fs.Close(handle), 0);
  }

  FakeFileSystem fs;
};

TEST_F(FakeFileWatchTest, EveryMutationOfAWatchedEntryOrDirectoryFires) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"written", [this] { Write("/bbs/watched.dat", "new"); }},
      {"a neighbour's attributes", [this] { fs.SetMtimeNs("/bbs/neighbour.dat", 1); }},
      {"replaced", [this] { fs.AddFile("/bbs/watched.dat", "new"); }},
      {"a file added beside it", [this] { fs.AddFile("/bbs/WATCHED.DAT", "new"); }},
      {"a directory added beside it", [this] { fs.AddDirectory("/bbs/sub"); }},
      {"a link added beside it", [this] { fs.AddSymlink("/bbs/link", "watched.dat"); }},
      {"made read-only", [this] { fs.SetReadOnly("/bbs/watched.dat"); }},
      {"made unreadable", [this] { fs.SetUnreadable("/bbs/watched.dat"); }},
      {"time stamp set", [this] { fs.SetMtimeNs("/bbs/watched.dat", 1); }},
      {"renamed over",
       [this] { ASSERT_EQ(fs.Rename("/bbs/neighbour.dat", "/bbs/watched.dat"), 0); }},
      {"renamed away", [this] { ASSERT_EQ(fs.Rename("/bbs/watched.dat", "/elsewhere/w.dat"), 0); }},
      {"moved in from elsewhere",
       [this] { ASSERT_EQ(fs.Rename("/elsewhere/file.dat", "/bbs/file.dat"), 0); }},
      {"removed", [this] { ASSERT_EQ(fs.Remove("/bbs/watched.dat"), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Earlier cases rename or remove these files, so they are put back on every pass. This has to
    // come before the watch is taken, because AddFile over a watched file fires it, as the
    // "replaced" case shows.
    fs.AddFile("/bbs/watched.dat", "bytes");
    fs.AddFile("/bbs/neighbour.dat", "bytes");
    fs.AddFile("/elsewhere/file.dat", "bytes");
    platform::WatchHandle handle = WatchFile();
    // Quiet before the change, so that a true answer after it can only come from the change
    // itself.
    EXPECT_FALSE(fs.Changed(handle));
    c.change();
    EXPECT_TRUE(fs.Changed(handle));
    fs.Unwatch(handle);
  }
}

TEST_F(FakeFileWatchTest, ReadingWritingNeighboursAndChangesElsewhereDoNotFire) {
  platform::WatchHandle handle = WatchFile();
  platform::FileHandle in = -1;
  ASSERT_EQ(fs.OpenRead("/bbs/watched.dat", &in), 0);
  char buffer[8];
  std::size_t got = 0;
  ASSERT_EQ(fs.Read(in, buffer, sizeof buffer, &got), 0);
  ASSERT_EQ(fs.Close(in), 0);
  platform::FileInfo info;
  ASSERT_EQ(fs.Stat("/bbs/watched.dat", &info), 0);
  std::vector<std::string> names;
  ASSERT_EQ(fs.ListDirectory("/bbs", &names), 0);
  // Setting this neighbour's time stamp does fire, as the table above has it: through the
  // directory a neighbour's attributes count, its contents do not.
  Write("/bbs/neighbour.dat", "new");  // the directory's entries are not written
  Write("/elsewhere/file.dat", "new");
  fs.AddFile("/elsewhere/other.dat", "new");
  EXPECT_FALSE(fs.Changed(handle));
}

TEST_F(FakeFileWatchTest, AWatchFollowsTheEntryNotThePath) {
  // As inotify watches an inode: a file whose directory is renamed has not
  // changed itself, a new file under the old name is another file, and the
  // file written under its new path has changed.
  platform::WatchHandle handle = -1;
  // Only the file is watched here. With /bbs in the list the rename below would fire the watch by
  // itself and hide what happens to the file.
  ASSERT_EQ(fs.Watch({"/bbs/watched.dat"}, &handle), 0);
  ASSERT_EQ(fs.Rename("/bbs", "/old"), 0);
  fs.AddFile("/bbs/watched.dat", "new");
  EXPECT_FALSE(fs.Changed(handle));
  Write("/old/watched.dat", "new");
  EXPECT_TRUE(fs.Changed(handle));

  // A watched directory that is moved has changed (IN_MOVE_SELF).
  ASSERT_EQ(fs.Watch({"/old"}, &handle), 0);
  ASSERT_EQ(fs.Rename("/old", "/older"), 0);
  EXPECT_TRUE(fs.Changed(handle));
}

TEST_F(FakeFileWatchTest, SetupFailures) {
  platform::WatchHandle handle = -1;
  // One path exists and one does not: the watch fails as a whole, and the count of 0 shows that
  // nothing stays behind for /bbs.
  EXPECT_EQ(fs.Watch({"/bbs", "/bbs/missing.dat"}, &handle), ENOENT);
  EXPECT_EQ(fs.ActiveWatches(), 0);
  // The count starts when the failure is set: one Watch call has already gone by, and 1 still
  // means the next one. ENOSPC is what inotify gives when the user's limit of watches is reached.
  fs.FailNth(Op::kWatch, 1, ENOSPC);
  EXPECT_EQ(fs.Watch({"/bbs"}, &handle), ENOSPC);
  fs.watch_unavailable = true;
  EXPECT_EQ(fs.Watch({"/bbs"}, &handle), ENOSYS);
  EXPECT_EQ(fs.ActiveWatches(), 0);
  // Failed calls are counted too: ENOENT, ENOSPC and ENOSYS make three.
  EXPECT_EQ(fs.Calls(Op::kWatch), 3);
}

TEST_F(FakeFileWatchTest, AWatchLetGoOrNeverMadeCountsAsChanged) {
  platform::WatchHandle handle = WatchFile();
  EXPECT_EQ(fs.ActiveWatches(), 1);
  fs.Unwatch(handle);
  EXPECT_EQ(fs.ActiveWatches(), 0);
  // A handle with no watch behind it cannot vouch that nothing happened, so the answer is
  // "changed", which at worst costs a needless second look. The same goes for 12345, which no
  // Watch call here returned.
  EXPECT_TRUE(fs.Changed(handle));
  EXPECT_TRUE(fs.Changed(12345));
}

TEST_F(FakeFileWatchTest, UnreadableFilesRefuseToOpen) {
  fs.SetUnreadable("/bbs/watched.dat");
  platform::FileHandle in = -1;
  EXPECT_EQ(fs.OpenRead("/bbs/watched.dat", &in), EACCES);
  // A refused open leaves no handle behind that would need closing.
  EXPECT_EQ(fs.OpenHandles(), 0);
}

}  // namespace
}  // namespace fakes
