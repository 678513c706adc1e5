// The statistics pass's reading of the user file: blocks read ahead, and a
// record count that is asked again wherever it could be out of date.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "bbsdata/fields.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "fakes/fake_host.h"
#include "platform/failure_numbers.h"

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
    SystemRecord.fill(0);
    WriteString(SystemRecord.data(), SystemRecord.size(), system_offset::kDataDir, "/BBS/");
    CurrentUser.fill(0);
    UserIndex = 0;
  }
  void TearDown() override {
    EndUserPass();
    CloseUserFile();
  }

  void ExpectUser(int index) {
    EXPECT_EQ(UserIndex, index);
    EXPECT_EQ(Name(CurrentUser).str(), "User " + std::to_string(index));
    EXPECT_EQ(StatP(CurrentUser), index);
    EXPECT_EQ(CurrentUser[kUserRecordSize - 1], static_cast<std::uint8_t>(index));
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

  int ExitCodeOf(void (*f)()) {
    try {
      f();
    } catch (const fakes::FakeExit& exit) {
      return exit.code;
    }
    return -1;
  }

  fakes::FakeHost host;
};

TEST_F(UserPassTest, APassLoadsEveryRecordInOrderWithFewReads) {
  // More records than several blocks, and a trailing piece that is no record.
  host.files.AddFile(kUsersPath, Users(0, 300) + std::string(700, '\x55'));
  OpenUserFile();
  ASSERT_EQ(StartUserPass(), 300u);
  for (int i = 0; i < 300; ++i) {
    LoadUser(i);
    ExpectUser(i);
  }
  LoadUser(300);  // past the end: nothing changes
  ExpectUser(299);
  EXPECT_LT(host.files.Calls(Op::kReadAt), 10);
  EndUserPass();

  // Outside the pass every load reads its record afresh.
  int reads = host.files.Calls(Op::kReadAt);
  LoadUser(7);
  LoadUser(7);
  ExpectUser(7);
  EXPECT_EQ(host.files.Calls(Op::kReadAt), reads + 2);
}

TEST_F(UserPassTest, ABadSpotStopsThePassAtTheRecordThatCannotBeRead) {
  host.files.AddFile(kUsersPath, Users(0, 50));
  // A read error from the middle of record 30 on: the block that holds it
  // cannot be read, but the 30 records before it still are.
  host.files.FailReadsFrom(kUsersPath, 30 * kUserRecordSize + 100, EIO);
  OpenUserFile();
  StartUserPass();
  for (int i = 0; i < 30; ++i) {
    LoadUser(i);
    ExpectUser(i);
  }
  EXPECT_EQ(ExitCodeOf([] { LoadUser(30); }),
            platform::FailureNumberFromErrno(EIO, platform::FileOperation::kRead));
  EXPECT_NE(host.process.stdout_bytes.find(" at 0002:"), std::string::npos);
  ExpectUser(29);
}

TEST_F(UserPassTest, AFileThatShrinksDuringThePassEndsItWithoutAFailure) {
  host.files.AddFile(kUsersPath, Users(0, 1000));
  OpenUserFile();
  ASSERT_EQ(StartUserPass(), 1000u);
  for (int i = 0; i < 10; ++i) LoadUser(i);
  // Another program cuts the file to 500 records and half of one.
  RewriteUsers(Users(0, 500) + UserBytes(500).substr(0, 800));
  for (int i = 10; i < 500; ++i) {
    LoadUser(i);
    ExpectUser(i);
  }
  // Past the whole records: nothing changes, as a fresh size query says.
  for (int i = 500; i < 1000; ++i) LoadUser(i);
  ExpectUser(499);
  EXPECT_EQ(host.process.stdout_bytes, "");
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
  EXPECT_EQ(Name(CurrentUser).str(), "User 11");
}

TEST_F(UserPassTest, AFailedSizeQueryStopsThePass) {
  host.files.AddFile(kUsersPath, Users(0, 2));
  OpenUserFile();
  host.files.FailNth(Op::kStatHandle, 1, EIO);
  EXPECT_EQ(ExitCodeOf([] { StartUserPass(); }), 162);
}

}  // namespace
}  // namespace bbsdata
