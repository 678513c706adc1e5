// The conference condition C and its reading of CONFRENC.DAT.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "acs/acs.h"
#include "acs/conference_file.h"
#include "acs_fixture.h"
#include "platform/host.h"

namespace acs {
namespace {

using Op = fakes::FakeFileSystem::Op;

constexpr char kConferencePath[] = "/bbs/confrenc.dat";
// Well after every time stamp the fake disk hands out.
constexpr std::int64_t kLongAfter = 1'900'000'000'000'000'000;

// A conference record with the given EntryAcs texts (each at most 61).
std::string ConferenceRecord(const std::map<char, std::string>& entries) {
  std::string bytes(bbsdata::kConferenceRecordSize, '\0');
  for (const auto& [letter, acs] : entries) {
    std::size_t offset = bbsdata::kConferenceEntrySize * static_cast<std::size_t>(letter - '@');
    bytes[offset] = static_cast<char>(acs.size());
    bytes.replace(offset + 1, acs.size(), acs);
  }
  return bytes;
}

class ConferenceTest : public AcsFixture {
 protected:
  ConferenceTest() {
    SetDataDir("\\BBS\\");
    host.files.AddDirectory("/bbs");
    SetLevelS(10);
  }
  void WriteConferences(const std::map<char, std::string>& entries) {
    host.files.AddFile(kConferencePath, ConferenceRecord(entries));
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
  host.files.FailNth(Op::kRead, 2, EIO);  // while reading for B
  EXPECT_EQ(StopLine("CA"), "Runtime error 161 at 0003:0102.\r\n");
  EXPECT_TRUE(AcsOk("CA"));
}

TEST_F(ConferenceTest, AReadOnlyFileIsRead) {
  WriteConferences({{'A', "%"}});
  host.files.SetReadOnly(kConferencePath);
  EXPECT_FALSE(AcsOk("CA"));
}

// The kept copy of the record.
class ConferenceCacheTest : public ConferenceTest {
 protected:
  ConferenceCacheTest() { host.clock.real_time_ns = kLongAfter; }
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
};

TEST_F(ConferenceCacheTest, AnUnchangedFileIsReadOnceButOpenedEachTime) {
  WriteConferences({{'A', "S10"}});
  SetLevelS(10);
  EXPECT_TRUE(AcsOk("CA"));
  int listings = host.files.Calls(Op::kListDirectory);
  SetLevelS(9);
  EXPECT_FALSE(AcsOk("CA"));
  SetLevelS(11);
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_EQ(host.files.Calls(Op::kRead), 1);
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 3);
  EXPECT_EQ(host.files.Calls(Op::kListDirectory), listings);
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

TEST_F(ConferenceCacheTest, WithoutARealTimeClockNothingIsKept) {
  host.clock.real_time_ns = 0;
  WriteConferences({{'A', "S10"}});
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_EQ(host.files.Calls(Op::kRead), 2);
}

TEST_F(ConferenceCacheTest, AChangedFileGivesTheNewAnswer) {
  WriteConferences({{'A', "S10"}});
  EXPECT_TRUE(AcsOk("CA"));

  // Replaced by a new file.
  WriteConferences({{'A', "%"}});
  EXPECT_FALSE(AcsOk("CA"));

  // Rewritten in place with the same size.
  RewriteInPlace({{'A', "^"}});
  EXPECT_TRUE(AcsOk("CA"));

  // Cut short: the run stops as it would without the kept copy.
  host.files.AddFile(kConferencePath, std::string(100, '\0'));
  EXPECT_EQ(StopLine("CA"), "Runtime error 100 at 0003:0102.\r\n");
}

TEST_F(ConferenceCacheTest, ARecentlyModifiedFileIsReadAgain) {
  WriteConferences({{'A', "S10"}});
  host.files.SetMtimeNs("/", 1'000'000'000);
  host.files.SetMtimeNs("/bbs", 1'000'000'000);
  std::int64_t mtime = host.files.MtimeNs(kConferencePath);
  host.clock.real_time_ns = mtime + 1'000'000'000;  // one second later
  EXPECT_TRUE(AcsOk("CA"));

  // Changed within the same time-stamp tick: nothing in the stat shows it.
  RewriteInPlace({{'A', "%"}});
  host.files.SetMtimeNs(kConferencePath, mtime);
  EXPECT_FALSE(AcsOk("CA"));
  EXPECT_EQ(host.files.Calls(Op::kRead), 2);
}

TEST_F(ConferenceCacheTest, AChangedDirectoryIsResolvedAgain) {
  WriteConferences({{'A', "S10"}});
  EXPECT_TRUE(AcsOk("CA"));
  // An exact-case name appears beside the old one and wins the match; the
  // directory's time stamp moves, as the kernel's does.
  host.files.AddFile("/bbs/CONFRENC.DAT", ConferenceRecord({{'A', "%"}}));
  host.files.SetMtimeNs("/bbs", host.files.MtimeNs("/bbs") + 1);
  EXPECT_FALSE(AcsOk("CA"));
}

TEST_F(ConferenceCacheTest, AFileThatBecameUnreadableStopsTheRun) {
  WriteConferences({{'A', "S10"}});
  EXPECT_TRUE(AcsOk("CA"));
  host.files.FailNth(Op::kOpenRead, 1, EACCES);
  host.files.FailNth(Op::kOpenRead, 2, EACCES);
  EXPECT_EQ(StopLine("CA"), "Runtime error 005 at 0003:0101.\r\n");
}

TEST_F(ConferenceCacheTest, ARemovedFileMakesCTrueAgain) {
  WriteConferences({{'A', "%"}});
  EXPECT_FALSE(AcsOk("CA"));
  ASSERT_EQ(host.files.Remove(kConferencePath), 0);
  EXPECT_TRUE(AcsOk("CA"));
}

TEST_F(ConferenceCacheTest, AnotherDataDirIsAnotherFile) {
  WriteConferences({{'A', "%"}});
  host.files.AddFile("/other/confrenc.dat", ConferenceRecord({{'A', "S10"}}));
  EXPECT_FALSE(AcsOk("CA"));
  SetDataDir("\\OTHER\\");
  EXPECT_TRUE(AcsOk("CA"));
}

}  // namespace
}  // namespace acs
