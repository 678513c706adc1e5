// The check's view of the disk after earlier pairs: a planned bulletin is an
// ordinary file to Stat and to a directory listing, reached by its name or
// through a link, and the disk answers everything else.
#include "driver/planned_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fakes/fake_file_system.h"

namespace driver {
namespace {

class PlannedFilesTest : public ::testing::Test {
 protected:
  PlannedFilesTest() {
    disk_.AddDirectory("/bbs/out");
    disk_.AddFile("/bbs/out/OLD.TXT", "old");
    disk_.AddSymlink("/bbs/out/LINK.TXT", "NEW.TXT");
    disk_.AddSymlink("/bbs/DIR", "out");
    planned_.Add("/bbs/out/", "NEW.TXT", 3);
    planned_.Add("/bbs/out/", "OLD.TXT", 4);
  }

  std::vector<std::string> Listing(int keep_going_for = 100) {
    std::vector<std::string> names;
    EXPECT_EQ(planned_.ScanDirectory("/bbs/out",
                                     [&](std::string_view name) {
                                       names.emplace_back(name);
                                       return static_cast<int>(names.size()) < keep_going_for;
                                     }),
              0);
    return names;
  }

  fakes::FakeFileSystem disk_;
  PlannedFiles planned_{disk_};
};

TEST_F(PlannedFilesTest, APlannedBulletinIsAnOrdinaryFileByAnyWayToIt) {
  for (const char* path : {"/bbs/out/NEW.TXT", "/bbs/out/LINK.TXT", "/bbs/DIR/NEW.TXT"}) {
    SCOPED_TRACE(path);
    platform::FileInfo info;
    ASSERT_EQ(planned_.Stat(path, &info), 0);
    EXPECT_EQ(info.kind, platform::FileKind::kRegular);
    EXPECT_EQ(planned_.WrittenBy(path), 3);
  }
  // What the disk holds stays the disk's, even where a pair replaces it.
  platform::FileInfo info;
  ASSERT_EQ(planned_.Stat("/bbs/out/OLD.TXT", &info), 0);
  EXPECT_EQ(info.size, 3u);
  EXPECT_EQ(planned_.WrittenBy("/bbs/out/OLD.TXT"), 0);
  EXPECT_EQ(planned_.Stat("/bbs/out/OTHER.TXT", &info), ENOENT);
  EXPECT_EQ(planned_.WrittenBy("/bbs/out/OTHER.TXT"), 0);
}

TEST_F(PlannedFilesTest, AListingHoldsEachNameOnceAndStopsWhenAsked) {
  std::vector<std::string> names = Listing();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"LINK.TXT", "NEW.TXT", "OLD.TXT"}));
  planned_.Add("/bbs/DIR/", "NEW.TXT", 5);  // the same file, another pair
  EXPECT_EQ(Listing().size(), 3u);
  EXPECT_EQ(planned_.WrittenBy("/bbs/out/NEW.TXT"), 5);
  for (int asked = 1; asked <= 3; ++asked) EXPECT_EQ(Listing(asked).size(), asked + 0u);
}

// Looked at in its directory, as a bulletin's plan looks: the mode the run
// would give it, read-only where the umask takes every write bit.
TEST_F(PlannedFilesTest, ByEntryItHasTheModeOfANewFile) {
  for (const std::uint32_t umask : {022u, 0222u}) {
    SCOPED_TRACE(umask);
    fakes::FakeFileSystem disk;
    disk.AddDirectory("/bbs/out");
    disk.umask = umask;
    PlannedFiles planned(disk);
    planned.Add("/bbs/out/", "NEW.TXT", 3);
    platform::DirectoryHandle dir = -1;
    ASSERT_EQ(planned.OpenDirectory("/bbs/out", &dir), 0);
    platform::FileInfo info;
    ASSERT_EQ(planned.StatEntry(dir, "NEW.TXT", &info), 0);
    EXPECT_EQ(info.kind, platform::FileKind::kRegular);
    EXPECT_EQ(info.mode, 0666 & ~umask);
    EXPECT_EQ(info.read_only, umask == 0222u);
    EXPECT_EQ(planned.StatEntry(dir, "OTHER.TXT", &info), ENOENT);
    planned.CloseDirectory(dir);
  }
}

}  // namespace
}  // namespace driver
