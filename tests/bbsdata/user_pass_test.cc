// The statistics pass's reading of the user file (mapped in windows, or read
// in blocks), and a record count that is asked again wherever it could be
// out of date.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "bbsdata/board_state.h"
#include "bbsdata/fields.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "fakes/fake_host.h"
#include "platform/failure_numbers.h"
#include "support/run_state.h"
#include "support/run_stop.h"

namespace bbsdata {
namespace {

using Op = fakes::FakeFileSystem::Op;

constexpr char kUsersPath[] = "/bbs/USERS.DAT";

// A record that says which it is: Name "User <index>", StatP index.
std::string UserBytes(int index) {
  UserRecordBytes u{};
  WriteString(u.data(), u.size(), user_offset::kName, "User " + std::to_string(index));
  WriteU16(u.data(), user_offset::kStatP, static_cast<std::uint16_t>(index));
  u[kUserRecordSize - 1] = static_cast<std::uint8_t>(index);  // the last byte counts too
  return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

std::string Users(int first, int count) {
  std::string s;
  for (int i = first; i < first + count; ++i) s += UserBytes(i);
  return s;
}

class UserPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshBoardState();
    WriteString(Board().SystemRecord.data(), Board().SystemRecord.size(), system_offset::kDataDir,
                "/BBS/");
  }
  void TearDown() override { CloseUserFile(); }

  static void ExpectUser(int index) {
    EXPECT_EQ(Board().UserIndex, index);
    EXPECT_EQ(Name(Board().CurrentUser).str(), "User " + std::to_string(index));
    EXPECT_EQ(StatP(Board().CurrentUser), index);
    EXPECT_EQ(Board().CurrentUser[kUserRecordSize - 1], static_cast<std::uint8_t>(index));
  }

  // Replaces the contents of USERS.DAT in place, as another program would
  // while the file is open here.
  void RewriteUsers(const std::string& contents) {
    platform::FileHandle handle = -1;
    ASSERT_EQ(host.files.CreateTruncate(kUsersPath, &handle), 0);
    std::size_t put = 0;
    ASSERT_EQ(host.files.Write(handle, contents.data(), contents.size(), &put), 0);
    ASSERT_EQ(put, contents.size());
    ASSERT_EQ(host.files.Close(handle), 0);
  }

  static int ExitCodeOf(void (*f)()) { return testsupport::StopCodeOf(f); }

  fakes::FakeHost host;
};

// The pass reads the same records whether the file is mapped or read.
class UserPassModeTest : public UserPassTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    UserPassTest::SetUp();
    host.files.map_unavailable = !GetParam();
  }
  // The record the pass gives for index says it is that one.
  static void ExpectRecord(std::uint32_t index) {
    const UserView user = PassRecord(index);
    EXPECT_EQ(Name(user).str(), "User " + std::to_string(index));
    EXPECT_EQ(StatP(user), index);
    EXPECT_EQ(user[kUserRecordSize - 1], static_cast<std::uint8_t>(index));
  }
};

INSTANTIATE_TEST_SUITE_P(MappedOrRead, UserPassModeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Mapped" : "Read"; });

TEST_P(UserPassModeTest, VisitsEveryRecordInOrderWithFewCalls) {
  // More records than a window and many blocks, and a trailing piece that is
  // no record.
  host.files.AddFile(kUsersPath, Users(0, 6000) + std::string(700, '\x55'));
  OpenUserFile();
  ASSERT_EQ(StartUserPass(), 6000u);
  for (std::uint32_t i = 0; i < 6000; ++i) ExpectRecord(i);
  EndUserPass();
  ExpectUser(5999);  // the last record becomes CurrentUser
  EXPECT_EQ(host.files.LiveMappings(), 0);
  if (GetParam()) {
    // Windows of many records, and not one read.
    EXPECT_LT(host.files.Calls(Op::kMapRead), 20);
    EXPECT_EQ(host.files.Calls(Op::kReadAt), 0);
  } else {
    EXPECT_EQ(host.files.Calls(Op::kReadAt), (6000 + 83) / 84);
  }
}

TEST_P(UserPassModeTest, AnEmptyFileLeavesCurrentUserAsItWas) {
  host.files.AddFile(kUsersPath, UserBytes(1).substr(0, 1566));
  OpenUserFile();
  Board().CurrentUser.fill(7);
  ASSERT_EQ(StartUserPass(), 0u);
  EndUserPass();
  EXPECT_EQ(Board().CurrentUser[0], 7);
  EXPECT_EQ(Board().UserIndex, 0);
}

TEST_P(UserPassModeTest, AFileCutShortDuringThePassStopsItWithFailure100) {
  host.files.AddFile(kUsersPath, Users(0, 1000));
  OpenUserFile();
  ASSERT_EQ(StartUserPass(), 1000u);
  for (std::uint32_t i = 0; i < 10; ++i) ExpectRecord(i);
  // Another program cuts the file to 500 records and half of one.
  RewriteUsers(Users(0, 500) + UserBytes(500).substr(0, 800));
  EXPECT_EQ(ExitCodeOf([] {
              for (std::uint32_t i = 10; i < 1000; ++i) PassRecord(i);
              EndUserPass();
            }),
            100);
  EXPECT_NE(host.process.stdout_bytes.find("Runtime error 100 at 0002:0203."), std::string::npos)
      << host.process.stdout_bytes;
  AbandonUserPass();
  EXPECT_EQ(host.files.LiveMappings(), 0);
}

TEST_P(UserPassModeTest, AFileThatGrowsIsReadToTheCountThePassStartedWith) {
  host.files.AddFile(kUsersPath, Users(0, 100));
  OpenUserFile();
  ASSERT_EQ(StartUserPass(), 100u);
  ExpectRecord(0);
  RewriteUsers(Users(0, 200));
  for (std::uint32_t i = 1; i < 100; ++i) ExpectRecord(i);
  EndUserPass();
  ExpectUser(99);
}

TEST_P(UserPassModeTest, ABadSpotStopsThePassWithAReadFault) {
  host.files.AddFile(kUsersPath, Users(0, 50));
  // A read error from the middle of record 30 on. Read in blocks, the 30
  // records before it are still visited.
  host.files.FailReadsFrom(kUsersPath, 30 * kUserRecordSize + 100, EIO);
  OpenUserFile();
  StartUserPass();
  EXPECT_EQ(ExitCodeOf([] {
              for (std::uint32_t i = 0; i < 50; ++i) PassRecord(i);
              EndUserPass();
            }),
            platform::FailureNumberFromErrno(EIO, platform::FileOperation::kRead));
  EXPECT_NE(host.process.stdout_bytes.find("Runtime error 161 at 0002:0203."), std::string::npos)
      << host.process.stdout_bytes;
}

TEST_F(UserPassTest, AWindowThatCannotBeMappedIsRead) {
  host.files.AddFile(kUsersPath, Users(0, 6000));
  OpenUserFile();
  host.files.FailNth(Op::kMapRead, 2, ENOMEM);
  ASSERT_EQ(StartUserPass(), 6000u);
  for (std::uint32_t i = 0; i < 6000; ++i) {
    const UserView user = PassRecord(i);
    ASSERT_EQ(StatP(user), i);
  }
  EndUserPass();
  ExpectUser(5999);
  EXPECT_EQ(host.files.Calls(Op::kMapRead), 2);  // read from then on
  EXPECT_GT(host.files.Calls(Op::kReadAt), 0);
  EXPECT_EQ(host.files.LiveMappings(), 0);
}

TEST_F(UserPassTest, TheCountIsAskedAgainWhereItCouldBeOutOfDate) {
  host.files.AddFile(kUsersPath, Users(0, 3));
  OpenUserFile();
  LoadUser(2);
  ExpectUser(2);
  int sizes = host.files.Calls(Op::kStatHandle);
  LoadUser(1);  // within the count already known: no size query
  EXPECT_EQ(host.files.Calls(Op::kStatHandle), sizes);

  // Grown: an index at the old end is asked about afresh and loads.
  RewriteUsers(Users(0, 5));
  LoadUser(4);
  ExpectUser(4);

  // Shrunk: a record that is no longer there leaves everything as it is,
  // as a fresh size query says, and is no failure.
  RewriteUsers(Users(0, 2));
  LoadUser(3);
  ExpectUser(4);
  EXPECT_EQ(host.process.stdout_bytes, "");

  // Changed in place: outside the pass the new bytes are read.
  RewriteUsers(Users(10, 2));
  LoadUser(1);
  EXPECT_EQ(Name(Board().CurrentUser).str(), "User 11");
}

TEST_F(UserPassTest, AFailedSizeQueryStopsThePass) {
  host.files.AddFile(kUsersPath, Users(0, 2));
  OpenUserFile();
  host.files.FailNth(Op::kStatHandle, 1, EIO);
  EXPECT_EQ(ExitCodeOf([] { StartUserPass(); }), 162);
}

}  // namespace
}  // namespace bbsdata
