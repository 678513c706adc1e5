// The conference condition C and its reading of CONFRENC.DAT.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "acs/acs.h"
#include "acs/conference_file.h"
#include "acs_fixture.h"
#include "platform/host.h"

namespace acs {
namespace {

using Op = fakes::FakeFileSystem::Op;

class ConferenceTest : public AcsFixture {
 protected:
  ConferenceTest() {
    SetDataDir("\\BBS\\");
    host.files.AddDirectory("/bbs");
    SetLevelS(10);
  }
  // Evaluates and expects the run to stop; returns its report line.
  std::string StopLine(const char* acs) {
    try {
      AcsOk(acs);
    } catch (const fakes::FakeExit& exit) {
      EXPECT_EQ(exit.code, host.process.exit_code);
      return host.process.stdout_bytes;
    }
    ADD_FAILURE() << acs << " did not stop the run";
    return "";
  }
};

TEST_F(ConferenceTest, WithoutAConferenceFileEveryCIsTrue) {
  for (const char* acs : {"CA", "ca", "C", "C[", "CZ", "!CA"}) {
    EXPECT_EQ(AcsOk(acs), std::string(acs) != "!CA") << acs;
  }
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 0);
}

TEST_F(ConferenceTest, TheEntryOfTheLetterDecides) {
  struct Case {
    std::string entry;
    std::uint8_t level;
    bool expected;
  };
  const Case cases[] = {
      {"", 10, true},    {"%", 10, false},    {"^", 0, true},       {"s10", 10, true},
      {"s10", 9, false}, {"S5|GF", 4, false}, {"S5 | gf", 6, true},
  };
  for (const Case& c : cases) {
    WriteConferences({{'A', c.entry}});
    SetLevelS(c.level);
    EXPECT_EQ(AcsOk("CA"), c.expected) << '"' << c.entry << "\" at level " << int(c.level);
    EXPECT_EQ(AcsOk("ca"), c.expected) << '"' << c.entry << "\" at level " << int(c.level);
  }
}

TEST_F(ConferenceTest, EntriesRunFromAtSignToZ) {
  WriteConferences({{'@', "%"}, {'A', "S10"}, {'M', "S11"}, {'Y', ""}, {'Z', "%"}});
  EXPECT_FALSE(AcsOk("C@"));
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_FALSE(AcsOk("CM"));
  EXPECT_TRUE(AcsOk("CY"));
  EXPECT_FALSE(AcsOk("CZ"));
}

TEST_F(ConferenceTest, ALetterOutsideTheRecordIsNotMetButTheFileIsStillRead) {
  host.files.watch_unavailable = true;  // so that every read shows in the count
  WriteConferences({});
  int reads = 0;
  for (const char* acs : {"C", "C[", "C?", "C1", "C(", "(C)"}) {
    EXPECT_FALSE(AcsOk(acs)) << acs;
    EXPECT_EQ(host.files.Calls(Op::kRead), ++reads) << acs;
  }
}

TEST_F(ConferenceTest, ASkippedConditionDoesNotTouchTheFile) {
  // Entry A would make CA false; reading it would change every answer below.
  WriteConferences({{'A', "%"}});
  SetLevelS(25);
  for (const char* acs : {"S20|CA", "S30&CA", "S30!CA", "S30(CA)", "(S30&CA)", "(S20|CA)"}) {
    EXPECT_EQ(AcsOk(acs), std::string(acs).find('|') != std::string::npos) << acs;
  }
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 0);
  EXPECT_EQ(host.files.Calls(Op::kListDirectory), 0);

  SetLevelS(10);
  EXPECT_FALSE(AcsOk("S20|CA"));
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 1);
}

TEST_F(ConferenceTest, OnlyTheFirstRecordIsRead) {
  // Z's length byte reaches past the record: it is cut at the record's end,
  // and the "%" behind the record is never seen.
  std::string bytes = ConferenceRecord({{'Z', "S10"}});
  bytes[1612] = static_cast<char>(255);
  bytes += "%%%%%%%%";
  host.files.AddFile(kConferencePath, bytes);
  SetLevelS(10);
  EXPECT_TRUE(AcsOk("CZ"));
  SetLevelS(9);
  EXPECT_FALSE(AcsOk("CZ"));
}

TEST_F(ConferenceTest, ALengthByteIsTakenAsStoredWithinTheRecord) {
  // Y's text runs on into Z's entry, whose text is "%".
  std::string bytes = ConferenceRecord({{'Y', "S10"}, {'Z', "%"}});
  bytes[1550] = 100;
  host.files.AddFile(kConferencePath, bytes);
  EXPECT_FALSE(AcsOk("CY"));
}

TEST_F(ConferenceTest, AConferenceThatLeadsBackToItselfIsNotMet) {
  WriteConferences({{'A', "CA"}});
  EXPECT_FALSE(AcsOk("CA"));

  WriteConferences({{'A', "CB"}, {'B', "CA"}});
  EXPECT_FALSE(AcsOk("CA"));
  EXPECT_FALSE(AcsOk("CB"));

  // The cycle is cut where it closes; the rest of the entry still counts.
  WriteConferences({{'A', "CB|S10"}, {'B', "CA"}});
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_TRUE(AcsOk("CA"));  // nothing is left marked in progress
  SetLevelS(9);
  EXPECT_FALSE(AcsOk("CA"));

  // A conference used twice in a row, not inside itself, is no cycle.
  WriteConferences({{'A', "S10"}, {'B', "CA&CA"}});
  SetLevelS(10);
  EXPECT_TRUE(AcsOk("CB"));
}

TEST_F(ConferenceTest, AChainThroughEveryEntryEnds) {
  std::map<char, std::string> entries;
  for (char c = '@'; c < 'Z'; ++c) entries[c] = std::string("C") + static_cast<char>(c + 1);
  entries['Z'] = "C@";
  WriteConferences(entries);
  host.files.watch_unavailable = true;  // so that every read shows in the count
  EXPECT_FALSE(AcsOk("C@"));
  EXPECT_EQ(host.files.Calls(Op::kRead), 28);  // 27 entries, then the closing C@

  entries['Z'] = "S10";
  WriteConferences(entries);
  EXPECT_TRUE(AcsOk("CM"));
}

TEST_F(ConferenceTest, FailuresStopTheRun) {
  struct Case {
    const char* what;
    Op op;
    int error;
    const char* line;
  };
  const Case cases[] = {
      {"open", Op::kOpenRead, EACCES, "Runtime error 005 at 0003:0101.\r\n"},
      {"read", Op::kRead, EIO, "Runtime error 161 at 0003:0102.\r\n"},
      {"close", Op::kClose, EIO, "Runtime error 162 at 0003:0103.\r\n"},
  };
  for (const Case& c : cases) {
    host.process.stdout_bytes.clear();
    WriteConferences({{'A', "S10"}});
    host.files.FailNth(c.op, 1, c.error);
    EXPECT_EQ(StopLine("CA"), c.line) << c.what;
  }
}

TEST_F(ConferenceTest, AShortFileIsFailure100) {
  host.files.AddFile(kConferencePath, std::string(bbsdata::kConferenceRecordSize - 1, '\0'));
  EXPECT_EQ(StopLine("CA"), "Runtime error 100 at 0003:0102.\r\n");
  EXPECT_EQ(host.process.exit_code, 100);
}

TEST_F(ConferenceTest, AFailureInsideANestedConferenceLeavesNoMarkBehind) {
  WriteConferences({{'A', "CB"}, {'B', ""}});
  host.files.watch_unavailable = true;    // B's read is a read of its own
  host.files.FailNth(Op::kRead, 2, EIO);  // while reading for B
  EXPECT_EQ(StopLine("CA"), "Runtime error 161 at 0003:0102.\r\n");
  EXPECT_TRUE(AcsOk("CA"));
}

TEST_F(ConferenceTest, AReadOnlyFileIsRead) {
  WriteConferences({{'A', "%"}});
  host.files.SetReadOnly(kConferencePath);
  EXPECT_FALSE(AcsOk("CA"));
}

// The kept answer and the change watch that guards it.
class ConferenceCacheTest : public ConferenceTest {
 protected:
  // Rewrites the file in place (same inode), the way an editor that does
  // not replace the file would.
  void RewriteInPlace(const std::map<char, std::string>& entries) {
    std::string bytes = ConferenceRecord(entries);
    platform::FileHandle handle = -1;
    ASSERT_EQ(host.files.CreateTruncate(kConferencePath, &handle), 0);
    std::size_t put = 0;
    ASSERT_EQ(host.files.Write(handle, bytes.data(), bytes.size(), &put), 0);
    ASSERT_EQ(put, bytes.size());
    ASSERT_EQ(host.files.Close(handle), 0);
  }
  // One user after another, as the statistics pass asks.
  void ExpectForLevels(const std::map<std::uint8_t, bool>& expected) {
    for (const auto& [level, result] : expected) {
      SetLevelS(level);
      EXPECT_EQ(AcsOk("CA"), result) << "level " << int(level);
    }
  }
};

TEST_F(ConferenceCacheTest, AnUnchangedFileIsReadOnceForManyUsers) {
  WriteConferences({{'A', "S10"}});
  for (int round = 0; round < 50; ++round) ExpectForLevels({{9, false}, {10, true}, {11, true}});
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 1);
  EXPECT_EQ(host.files.Calls(Op::kRead), 1);
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

TEST_F(ConferenceCacheTest, AMissingFileIsLookedForOnce) {
  for (int round = 0; round < 20; ++round) EXPECT_TRUE(AcsOk("CA"));
  const int listings = host.files.Calls(Op::kListDirectory);
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_EQ(host.files.Calls(Op::kListDirectory), listings);
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 0);
}

TEST_F(ConferenceCacheTest, EveryChangeBetweenTwoUsersIsSeenByTheSecond) {
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"rewritten in place, same size",
       [this] {
         RewriteInPlace({{'A', "S20"}});
       }},
      {"replaced by a new file",
       [this] {
         WriteConferences({{'A', "S20"}});
       }},
      {"a new file renamed over it",
       [this] {
         host.files.AddFile("/bbs/confrenc.new", ConferenceRecord({{'A', "S20"}}));
         ASSERT_EQ(host.files.Rename("/bbs/confrenc.new", kConferencePath), 0);
       }},
      {"an exact-case name appearing beside it",
       [this] {
         host.files.AddFile("/bbs/CONFRENC.DAT", ConferenceRecord({{'A', "S20"}}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetConferenceRecord();
    host.files.Remove("/bbs/CONFRENC.DAT");
    WriteConferences({{'A', "S10"}});
    ExpectForLevels({{10, true}, {15, true}});
    c.change();
    ExpectForLevels({{15, false}, {20, true}, {10, false}});
  }
}

TEST_F(ConferenceCacheTest, AChangeFurtherUpTheWayIsSeen) {
  // DataDir is a link into a tree whose directories are all watched, the
  // ones the link leads through included.
  host.files.AddFile("/store/old/bbs/confrenc.dat", ConferenceRecord({{'A', "S10"}}));
  host.files.AddSymlink("/store/current", "old");
  host.files.AddSymlink("/data", "/store/current/bbs");
  SetDataDir("\\DATA\\");
  ExpectForLevels({{10, true}});
  // The link now leads to another tree, and then that tree's directory is
  // renamed away and replaced.
  host.files.AddFile("/store/new/bbs/confrenc.dat", ConferenceRecord({{'A', "S20"}}));
  ASSERT_EQ(host.files.Remove("/store/current"), 0);
  host.files.AddSymlink("/store/current", "new");
  ExpectForLevels({{10, false}, {20, true}});
  host.files.AddFile("/store/newer/confrenc.dat", ConferenceRecord({{'A', "S30"}}));
  ASSERT_EQ(host.files.Rename("/store/new/bbs", "/store/new/gone"), 0);
  ASSERT_EQ(host.files.Rename("/store/newer", "/store/new/bbs"), 0);
  ExpectForLevels({{20, false}, {30, true}});
}

// A disk on which something changes just before a watch is set up, after
// the name was looked up for it.
class RacingFileSystem : public fakes::FakeFileSystem {
 public:
  int Watch(const std::vector<std::string>& paths, platform::WatchHandle* handle) override {
    if (before_watch) {
      std::function<void()> change = std::move(before_watch);
      before_watch = nullptr;
      change();
    }
    return FakeFileSystem::Watch(paths, handle);
  }
  std::function<void()> before_watch;
};

TEST_F(ConferenceCacheTest, AChangeJustBeforeTheWatchIsNotMissed) {
  RacingFileSystem disk;
  platform::CurrentHost().files = &disk;
  struct Restore {
    platform::FileSystem* files;
    ~Restore() {
      ForgetConferenceRecord();
      platform::CurrentHost().files = files;
    }
  } restore{&host.files};
  disk.AddFile("/store/a/confrenc.dat", ConferenceRecord({{'A', "S10"}}));
  disk.AddFile("/x/b/confrenc.dat", ConferenceRecord({{'A', "S20"}}));
  disk.AddSymlink("/data", "/store/a");
  SetDataDir("\\DATA\\");
  // The link is turned to another tree while the watch is being set up: the
  // watch then covers the directories of the old way there, not the new.
  disk.before_watch = [&disk] {
    ASSERT_EQ(disk.Remove("/data"), 0);
    disk.AddSymlink("/data", "/x/b");
  };
  ExpectForLevels({{10, false}, {20, true}});
  disk.AddFile("/x/c/confrenc.dat", ConferenceRecord({{'A', "S30"}}));
  ASSERT_EQ(disk.Rename("/x/b", "/x/gone"), 0);
  ASSERT_EQ(disk.Rename("/x/c", "/x/b"), 0);
  ExpectForLevels({{20, false}, {30, true}});
}

TEST_F(ConferenceCacheTest, AFileThatBecameUnreadableStopsTheRun) {
  WriteConferences({{'A', "S10"}});
  EXPECT_TRUE(AcsOk("CA"));
  host.files.SetUnreadable(kConferencePath);
  EXPECT_EQ(StopLine("CA"), "Runtime error 005 at 0003:0101.\r\n");
}

TEST_F(ConferenceCacheTest, AFileCutShortStopsTheRun) {
  WriteConferences({{'A', "S10"}});
  EXPECT_TRUE(AcsOk("CA"));
  host.files.AddFile(kConferencePath, std::string(100, '\0'));
  EXPECT_EQ(StopLine("CA"), "Runtime error 100 at 0003:0102.\r\n");
}

TEST_F(ConferenceCacheTest, AFileCreatedAfterANoFileAnswerIsSeen) {
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_TRUE(AcsOk("CA"));
  WriteConferences({{'A', "%"}});
  EXPECT_FALSE(AcsOk("CA"));
}

TEST_F(ConferenceCacheTest, ARemovedFileMakesCTrueAgain) {
  WriteConferences({{'A', "%"}});
  EXPECT_FALSE(AcsOk("CA"));
  ASSERT_EQ(host.files.Remove(kConferencePath), 0);
  EXPECT_TRUE(AcsOk("CA"));
}

TEST_F(ConferenceCacheTest, WithoutAWatchEveryUseReadsTheFile) {
  host.files.watch_unavailable = true;
  WriteConferences({{'A', "S10"}});
  ExpectForLevels({{9, false}, {10, true}, {11, true}});
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 3);
  EXPECT_EQ(host.files.Calls(Op::kRead), 3);
  // Nothing to watch for a missing file either: it is looked for each time.
  ASSERT_EQ(host.files.Remove(kConferencePath), 0);
  const int listings = host.files.Calls(Op::kListDirectory);
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_GT(host.files.Calls(Op::kListDirectory), listings);
}

TEST_F(ConferenceCacheTest, AWatchThatFailsToSetUpKeepsNothing) {
  WriteConferences({{'A', "S10"}});
  host.files.FailNth(Op::kWatch, 1, ENOSPC);  // the kernel's watch limit
  EXPECT_TRUE(AcsOk("CA"));
  RewriteInPlace({{'A', "%"}});
  EXPECT_FALSE(AcsOk("CA"));
  EXPECT_EQ(host.files.Calls(Op::kRead), 2);
  EXPECT_FALSE(AcsOk("CA"));  // watched now
  EXPECT_EQ(host.files.Calls(Op::kRead), 2);
}

TEST_F(ConferenceCacheTest, AFailedReadKeepsNothing) {
  WriteConferences({{'A', "S10"}});
  host.files.FailNth(Op::kRead, 1, EIO);
  EXPECT_EQ(StopLine("CA"), "Runtime error 161 at 0003:0102.\r\n");
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_EQ(host.files.Calls(Op::kRead), 2);
}

TEST_F(ConferenceCacheTest, AnotherDataDirIsAnotherFile) {
  WriteConferences({{'A', "%"}});
  host.files.AddFile("/other/confrenc.dat", ConferenceRecord({{'A', "S10"}}));
  EXPECT_FALSE(AcsOk("CA"));
  SetDataDir("\\OTHER\\");
  EXPECT_TRUE(AcsOk("CA"));
  SetDataDir("\\BBS\\");
  EXPECT_FALSE(AcsOk("CA"));
}

TEST_F(ConferenceCacheTest, ForgettingLetsTheWatchGo) {
  WriteConferences({{'A', "S10"}});
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_EQ(host.files.ActiveWatches(), 1);
  host.files.AddDirectory("/other");
  SetDataDir("\\OTHER\\");
  EXPECT_TRUE(AcsOk("CA"));  // no file there, and its own watch
  EXPECT_EQ(host.files.ActiveWatches(), 1);
  ForgetConferenceRecord();
  EXPECT_EQ(host.files.ActiveWatches(), 0);
}

}  // namespace
}  // namespace acs
