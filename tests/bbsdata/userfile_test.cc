/*
 * Checks work on one user record at a time: opening, counting, loading by index or by number,
 * clearing and closing, with the results seen in Board().CurrentUser and Board().UserIndex.
 * USERS.DAT lies in a fake file system and is found through the DataDir that the fixture writes
 * into the system record. OpenUserFile has to come before a load, and it sets the index to 0
 * without reading a record. LoadUser counts from 0 and LoadUserByNumber from 1. An index past the
 * end leaves record and index alone, while a failed open, size query or read stops the run with a
 * number.
 */
#include "bbsdata/userfile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "bbsdata/board_state.h"
#include "bbsdata/fields.h"
#include "bbsdata/sysfile.h"
#include "console/console.h"
#include "fakes/fake_host.h"
#include "support/run_state.h"
#include "support/run_stop.h"

namespace bbsdata {
namespace {

using ::testing::ContainsRegex;
using ::testing::MatchesRegex;
using ::testing::StartsWith;
using Op = fakes::FakeFileSystem::Op;

// A user record that says which it is: Name "User <index>", StatP index.
std::string UserBytes(int index) {
  UserRecordBytes u{};
  WriteString(u.data(), u.size(), user_offset::kName, "User " + std::to_string(index));
  WriteString(u.data(), u.size(), user_offset::kSecondName, "Alias " + std::to_string(index));
  // StatP has 16 bits, so the cast drops the rest: index 65536 is stored as 0. A test with so many
  // users has to tell them apart by Name.
  WriteU16(u.data(), user_offset::kStatP, static_cast<std::uint16_t>(index));
  u[user_offset::kLevelS] = 10;
  // This is the highest of TimeX's four bytes, so the field reads as 0x40000000.
  u[user_offset::kTimeX + 3] = 0x40;
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

std::string Users(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += UserBytes(i);
  return s;
}

class UserFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshBoardState();
    // OpenUserFile takes its directory from this field, so it has to be set before a test opens
    // the file, and after the board state is made fresh.
    WriteString(Board().SystemRecord.data(), Board().SystemRecord.size(), system_offset::kDataDir,
                "/BBS/DATA/");
  }
  // The open file is not part of the fixture and would stay open into the next test. TearDown runs
  // before the members are destroyed, so the fake host is still there for the close.
  void TearDown() override { CloseUserFile(); }

  // Runs f and returns the exit code of the run it stopped, or -1.
  template <typename F>
  int ExitCodeOf(F f) {
    return testsupport::StopCodeOf(f);
  }

  void AddUsers(const std::string& contents) {
    host.files.AddFile("/bbs/data/USERS.DAT", contents);
  }

  fakes::FakeHost host;
};

TEST_F(UserFileTest, OpenSetsTheIndexToZeroAndLeavesTheRecord) {
  AddUsers(Users(2));
  WriteString(Board().CurrentUser.data(), Board().CurrentUser.size(), user_offset::kName, "Before");
  Board().UserIndex = 7;
  OpenUserFile();
  // Index 0 after opening does not mean that record 0 is loaded: CurrentUser still holds what it
  // held before.
  EXPECT_EQ(Board().UserIndex, 0);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "Before");
  EXPECT_EQ(host.files.Calls(Op::kReadAt), 0);
}

TEST_F(UserFileTest, LoadsEachRecordInTurn) {
  AddUsers(Users(3));
  OpenUserFile();
  for (int i = 0; i < 3; ++i) {
    LoadUser(i);
    EXPECT_EQ(Board().UserIndex, i);
    EXPECT_EQ(Name(Board().CurrentUser).str(), "User " + std::to_string(i));
    EXPECT_EQ(SecondName(Board().CurrentUser).str(), "Alias " + std::to_string(i));
    EXPECT_EQ(StatP(Board().CurrentUser), i);
    EXPECT_EQ(TimeX(Board().CurrentUser), 0x40000000);
  }
}

TEST_F(UserFileTest, TrailingPieceIsNoRecordAndLoadingPastTheEndChangesNothing) {
  // The file is 3 * 1567 + 100 bytes long. The count is the size divided by the record size,
  // rounded down, so the last 100 bytes add nothing.
  AddUsers(Users(3) + std::string(100, '\xEE'));
  OpenUserFile();
  EXPECT_EQ(UserRecordCount(), 3u);
  LoadUser(2);
  int reads = host.files.Calls(Op::kReadAt);
  LoadUser(3);
  LoadUser(1000);
  // An index past the end is turned down without trying a read, so the read count stands still.
  EXPECT_EQ(host.files.Calls(Op::kReadAt), reads);
  EXPECT_EQ(Board().UserIndex, 2);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "User 2");
}

TEST_F(UserFileTest, NegativeIndexLoadsRecordZero) {
  AddUsers(Users(3));
  OpenUserFile();
  LoadUser(2);
  LoadUser(-5);
  EXPECT_EQ(Board().UserIndex, 0);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "User 0");
  // INT32_MIN has no positive counterpart in 32 bits, so this also covers code that would negate
  // the index.
  LoadUser(INT32_MIN);
  EXPECT_EQ(Board().UserIndex, 0);
}

TEST_F(UserFileTest, FileOfLessThanOneRecordHoldsNone) {
  // 1566 bytes are one short of a record.
  AddUsers(Users(1).substr(0, 1566));
  OpenUserFile();
  EXPECT_EQ(UserRecordCount(), 0u);
  WriteString(Board().CurrentUser.data(), Board().CurrentUser.size(), user_offset::kName, "Kept");
  LoadUser(0);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "Kept");
  // This 0 was set by opening the file, not by the load, which changed nothing.
  EXPECT_EQ(Board().UserIndex, 0);
  EXPECT_EQ(host.files.Calls(Op::kReadAt), 0);
}

TEST_F(UserFileTest, NegativeIndexWithNoRecordsIsAShortRead) {
  AddUsers(Users(1).substr(0, 1566));
  OpenUserFile();
  console::StartConsole();
  // LoadUser(0) on the same file changes nothing and reads nothing. A negative index is taken as
  // record 0 but does get as far as the read, which finds too few bytes and stops the run with
  // 100.
  EXPECT_EQ(ExitCodeOf([] { LoadUser(-1); }), 100);
  // The message (wrapped at 80 columns) names the file, then the report.
  EXPECT_THAT(
      host.process.stdout_bytes,
      StartsWith("\xE2\x96\xA0 ERROR   - Read past the end of the file: /BBS/DATA/USERS.DAT"));
  EXPECT_THAT(host.process.stdout_bytes,
              ContainsRegex("\nRuntime error 100 at 0002:\\w\\w\\w\\w\\.\n$"));
}

TEST_F(UserFileTest, LoadUserByNumber) {
  AddUsers(Users(3));
  OpenUserFile();
  // Number n is the record at index n - 1, so number 1 is record 0.
  LoadUserByNumber(1);
  EXPECT_EQ(Board().UserIndex, 0);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "User 0");
  LoadUserByNumber(3);
  EXPECT_EQ(Board().UserIndex, 2);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "User 2");

  // Number 0 is the empty user and keeps the index.
  LoadUserByNumber(0);
  // After this, UserIndex no longer tells which user CurrentUser holds: the index says 2 while the
  // record is the empty user.
  EXPECT_EQ(Board().UserIndex, 2);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "<none>");

  // Past the end, even where number - 1 no longer fits a signed index (it
  // must not wrap to a negative index, which would load record 0).
  LoadUser(1);
  // 4 is one past the three records. 0x80000000 less one is 0x7FFFFFFF, the largest signed index;
  // 0x80000001 less one would wrap to INT32_MIN, and 0xFFFFFFFF less one to -2.
  for (std::uint32_t n : {4u, 0x80000000u, 0x80000001u, 0xFFFFFFFFu}) {
    LoadUserByNumber(n);
    EXPECT_EQ(Board().UserIndex, 1) << n;
    EXPECT_EQ(Name(Board().CurrentUser).str(), "User 1") << n;
  }
}

TEST_F(UserFileTest, BoardsOfMoreThan65535Users) {
  // Only the last record is told apart; the others are zero.
  constexpr int kUsers = 65537;
  // 65536 zero records and one named record make 65537. Kept in 16 bits, that number would become
  // 1, and loading user 65537 would bring the nameless record 0.
  std::string contents(std::size_t{kUsers - 1} * kUserRecordSize, '\0');
  contents += UserBytes(65536);
  AddUsers(std::move(contents));
  OpenUserFile();
  EXPECT_EQ(UserRecordCount(), 65537u);
  LoadUserByNumber(65537);
  EXPECT_EQ(Board().UserIndex, 65536);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "User 65536");
  LoadUserByNumber(1);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "");
}

TEST_F(UserFileTest, ClearUserMakesTheEmptyUser) {
  AddUsers(Users(2));
  OpenUserFile();
  LoadUser(1);
  // With FF in all bytes first, a byte that ClearUser failed to reset would show in the comparison
  // at the end.
  Board().CurrentUser.fill(0xFF);
  ClearUser();
  EXPECT_EQ(Board().UserIndex, 1);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "<none>");
  EXPECT_EQ(SecondName(Board().CurrentUser).str(), "<none>");
  UserRecordBytes expected{};
  expected[0] = 6;
  expected[37] = 6;
  std::memcpy(expected.data() + 1, "<none>", 6);
  std::memcpy(expected.data() + 38, "<none>", 6);
  EXPECT_TRUE(Board().CurrentUser == expected);
}

TEST_F(UserFileTest, CloseSetsTheIndexToMinusOneAndIgnoresItsFailure) {
  AddUsers(Users(1));
  OpenUserFile();
  LoadUser(0);
  // Unlike the failed close in ReadSystemRecord, which stops the run with 162, this one is passed
  // over: the run goes on, nothing is printed, and the index still becomes -1.
  host.files.FailNth(Op::kClose, 1, EIO);
  EXPECT_EQ(ExitCodeOf([] { CloseUserFile(); }), -1);
  EXPECT_EQ(Board().UserIndex, -1);
  EXPECT_EQ(host.process.stdout_bytes, "");
  // Closing again is harmless and closes nothing more.
  int closes = host.files.Calls(Op::kClose);
  CloseUserFile();
  EXPECT_EQ(host.files.Calls(Op::kClose), closes);
  EXPECT_EQ(Board().UserIndex, -1);
}

TEST_F(UserFileTest, CloseReleasesTheHandle) {
  AddUsers(Users(1));
  OpenUserFile();
  EXPECT_EQ(host.files.OpenHandles(), 1);
  CloseUserFile();
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

TEST_F(UserFileTest, AReadOnlyUserFileLoads) {
  AddUsers(Users(2));
  host.files.SetReadOnly("/bbs/data/USERS.DAT");
  OpenUserFile();
  LoadUser(1);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "User 1");
}

TEST_F(UserFileTest, LoadingFromAClosedFileStopsTheRun) {
  AddUsers(Users(1));
  // The file exists but OpenUserFile was not called. A load does not open it on demand; it stops
  // with 103.
  EXPECT_EQ(ExitCodeOf([] { LoadUser(0); }), 103);
}

TEST_F(UserFileTest, FailuresStopTheRunWithTheirNumbers) {
  struct Case {
    const char* name;
    // The lambdas in the table capture nothing, so they convert to plain function pointers, and
    // OpenUserFile can stand there by name.
    void (*arrange)(fakes::FakeFileSystem&);
    void (*act)();
    int failure;
  };
  const Case cases[] = {
      {"missing file", [](fakes::FakeFileSystem& fs) { fs.AddDirectory("/bbs/data"); },
       OpenUserFile, 2},
      {"missing directory", [](fakes::FakeFileSystem& fs) { fs.AddDirectory("/bbs"); },
       OpenUserFile, 3},
      {"size fails",
       [](fakes::FakeFileSystem& fs) {
         fs.AddFile("/bbs/data/USERS.DAT", Users(2));
         // EIO gives 162 for the size query and 161 for the failed read in the next case.
         fs.FailNth(Op::kStatHandle, 1, EIO);
       },
       [] {
         OpenUserFile();
         LoadUser(0);
       },
       162},
      {"read fails",
       [](fakes::FakeFileSystem& fs) {
         fs.AddFile("/bbs/data/USERS.DAT", Users(2));
         fs.FailNth(Op::kReadAt, 1, EIO);
       },
       [] {
         OpenUserFile();
         LoadUser(1);
       },
       161},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakes::FakeHost case_host;
    console::StartConsole();  // each case ends a run of its own
    c.arrange(case_host.files);
    EXPECT_EQ(ExitCodeOf(c.act), c.failure);
    // Off a terminal the failure comes again after the transcript, with
    // where the name came from.
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "\xE2\x96\xA0 ERROR   - .*: .*USERS\\.DAT \\(.*\\)\n"
                  ".*: .*USERS\\.DAT \\(.*\\); the name comes from DataDir of TARNOVEL\\.DAT\n"
                  "Runtime error %03d at 0002:\\w\\w\\w\\w\\.\n",
                  c.failure);
    EXPECT_THAT(case_host.process.stdout_bytes, MatchesRegex(expected));
    // The open user file is shared between cases, so it is closed while the host it was opened on
    // is still alive.
    CloseUserFile();
  }
}

}  // namespace
}  // namespace bbsdata
