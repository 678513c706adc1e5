// The real change watch: every kind of change that could alter what a name
// leads to, or what the file holds, fires it; reading does not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/posix/posix_file_system.h"
#include "temp_dir_test_base.h"

namespace platform {
namespace {

// Works on real files, where the kernel raises the events, so a change is waited for and silence
// is checked after a pause.
class PosixFileWatchTest : public TempDirTest {
 protected:
  // The signal is delivered asynchronously: allow it a bounded while.
  bool ChangedWithinASecond(WatchHandle handle) {
    // 100 tries 10 ms apart make about a second. The first true ends the wait, so only a watch
    // that fails to fire takes the full time.
    for (int i = 0; i < 100; ++i) {
      if (fs.Changed(handle)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  PosixFileSystem fs;
};

TEST_F(PosixFileWatchTest, EachChangeFiresAndReadingDoesNot) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"modified in place", [this] { Put("watched.dat", "new bytes"); }},
      {"made unreadable", [this] { ASSERT_EQ(chmod(Path("watched.dat").c_str(), 0), 0); }},
      {"replaced by a rename over it",
       [this] {
         Put("other.dat", "other");
         ASSERT_EQ(rename(Path("other.dat").c_str(), Path("watched.dat").c_str()), 0);
       }},
      {"another file created in the directory", [this] { Put("WATCHED.DAT", "a case variant"); }},
      {"removed", [this] { ASSERT_EQ(unlink(Path("watched.dat").c_str()), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Left over from the case that creates it. Were it still there, that case would only write to
    // a neighbour, which does not fire. On a pass where it is absent, remove does nothing.
    std::filesystem::remove(Path("WATCHED.DAT"));
    Put("watched.dat", "old bytes");
    // An earlier case takes all rights away; without them back, the OpenRead below would fail for
    // an ordinary user. The file is prepared before the watch is set, since these steps would fire
    // it.
    ASSERT_EQ(chmod(Path("watched.dat").c_str(), 0644), 0);

    WatchHandle handle = -1;
    ASSERT_EQ(fs.Watch({dir, Path("watched.dat")}, &handle), 0);
    // Looking and reading leave it quiet.
    FileHandle in = -1;
    ASSERT_EQ(fs.OpenRead(Path("watched.dat"), &in), 0);
    char buffer[16];
    std::size_t got = 0;
    ASSERT_EQ(fs.Read(in, buffer, sizeof buffer, &got), 0);
    ASSERT_EQ(fs.Close(in), 0);
    FileInfo info;
    ASSERT_EQ(fs.Stat(Path("watched.dat"), &info), 0);
    // An event raised by the reading may arrive late; asked at once, the watch could seem quiet
    // only because nothing had come in yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(fs.Changed(handle));

    c.change();
    EXPECT_TRUE(ChangedWithinASecond(handle));
    fs.Unwatch(handle);
    EXPECT_TRUE(fs.Changed(handle));  // a watch let go answers "changed"
  }
}

TEST_F(PosixFileWatchTest, WritesToNeighboursDoNotFire) {
  // Like the program's own output redirected into the board's directory.
  Put("watched.dat", "bytes");
  // Made before the watch: creating an entry in the directory fires, while truncating and writing
  // one already there does not.
  Put("screen.txt", "");
  WatchHandle handle = -1;
  ASSERT_EQ(fs.Watch({dir, Path("watched.dat")}, &handle), 0);
  FileHandle out = -1;
  ASSERT_EQ(fs.CreateTruncate(Path("screen.txt"), &out), 0);
  for (int i = 0; i < 100; ++i) {
    std::size_t put = 0;
    ASSERT_EQ(fs.Write(out, "progress\r", 9, &put), 0);
  }
  ASSERT_EQ(fs.Close(out), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(fs.Changed(handle));
  fs.Unwatch(handle);
}

TEST_F(PosixFileWatchTest, AChangeInAnOuterDirectoryFires) {
  ASSERT_TRUE(std::filesystem::create_directory(Path("inner")));
  Put("inner/watched.dat", "bytes");
  WatchHandle handle = -1;
  ASSERT_EQ(fs.Watch({dir, Path("inner"), Path("inner/watched.dat")}, &handle), 0);
  EXPECT_FALSE(fs.Changed(handle));
  // The file and its bytes stay as they were, but its old path no longer leads to it. That is why
  // a reader lists the directories on the way as well as the file.
  ASSERT_EQ(rename(Path("inner").c_str(), Path("moved").c_str()), 0);
  EXPECT_TRUE(ChangedWithinASecond(handle));
  fs.Unwatch(handle);
}

TEST_F(PosixFileWatchTest, ANewWatchStartsQuietAfterAnotherFired) {
  Put("watched.dat", "bytes");
  WatchHandle first = -1;
  // Only the file is listed, so both the firing and the later quiet concern this one inode.
  ASSERT_EQ(fs.Watch({Path("watched.dat")}, &first), 0);
  Put("watched.dat", "changed");
  ASSERT_TRUE(ChangedWithinASecond(first));
  fs.Unwatch(first);
  WatchHandle second = -1;
  ASSERT_EQ(fs.Watch({Path("watched.dat")}, &second), 0);
  // The earlier event belongs to the first handle and must not be handed on to a new watch of the
  // same file.
  EXPECT_FALSE(fs.Changed(second));
  fs.Unwatch(second);
}

TEST_F(PosixFileWatchTest, LettingOneWatchGoLeavesAnotherQuiet) {
  Put("watched.dat", "bytes");
  WatchHandle old_watch = -1;
  ASSERT_EQ(fs.Watch({dir, Path("watched.dat")}, &old_watch), 0);
  WatchHandle new_watch = -1;
  // Within one inotify instance a second watch on the same inode gets the same watch descriptor,
  // and removing that descriptor raises an event of its own. Two handles over the same paths show
  // that letting one go neither fires the other nor ends it.
  ASSERT_EQ(fs.Watch({dir, Path("watched.dat")}, &new_watch), 0);
  fs.Unwatch(old_watch);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(fs.Changed(new_watch));
  Put("watched.dat", "changed");
  // Quiet alone could also mean a dead watch, so a real change has to get through.
  EXPECT_TRUE(ChangedWithinASecond(new_watch));
  fs.Unwatch(new_watch);
}

TEST_F(PosixFileWatchTest, APathThatCannotBeWatchedFailsTheWholeWatch) {
  Put("watched.dat", "bytes");
  WatchHandle handle = -1;
  // The first path could be watched, yet the call reports the error of the second: a caller gets a
  // watch on the full list or none.
  EXPECT_EQ(fs.Watch({Path("watched.dat"), Path("missing")}, &handle), ENOENT);
}

}  // namespace
}  // namespace platform
