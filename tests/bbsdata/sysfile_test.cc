/*
 * Checks how ReadSystemRecord fills Board().SystemRecord from TARNOVEL.DAT, and how a failure ends
 * the run. A FakeHost supplies the files and gathers standard output, while the board state is
 * shared and is reset by the fixture before a test. A test arranges the file, makes the call
 * through StopCodeOf, and then looks at the record, or at the stop code and the printed report.
 */
#include "bbsdata/sysfile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "bbsdata/board_state.h"
#include "bbsdata/fields.h"
#include "bbsdata/homedir.h"
#include "console/console.h"
#include "fakes/fake_host.h"
#include "support/run_state.h"
#include "support/run_stop.h"

namespace bbsdata {
namespace {

// Regular expressions in the form that GoogleTest takes on every host (no
// bracket expressions or counts on Windows).
using ::testing::MatchesRegex;

// TARNOVEL.DAT contents whose every byte tells its offset apart.
std::string Pattern(std::size_t size) {
  std::string s(size, '\0');
  // i * 7 alone repeats after 256 bytes; the i / 256 term moves each block on by one. Byte 0 is 0
  // and byte 256 is 1, so a record read from a wrong block shows.
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + i / 256);
  return s;
}

class SystemFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshBoardState();
    // In capitals, while the tests add the file under /bbs or /Bbs: it is found because case does
    // not count in names.
    Board().HomeDir = "/BBS/";
  }

  // Runs ReadSystemRecord and returns the exit code of the run it stopped,
  // or -1 when it returned.
  int ReadAndCatchExit() {
    // The text says where the directory name came from, and comes back in the second line of the
    // failure report.
    return testsupport::StopCodeOf([] { ReadSystemRecord("the variable TARNOVEL (/bbs)"); });
  }

  std::string RecordAsString() const {
    return std::string(reinterpret_cast<const char*>(Board().SystemRecord.data()),
                       Board().SystemRecord.size());
  }

  // GoogleTest builds a new fixture for each test, so files, call counts and output do not carry
  // over.
  fakes::FakeHost host;
};

TEST_F(SystemFileTest, ReadsARecordOfExactlyItsSize) {
  host.files.AddFile("/bbs/TARNOVEL.DAT", Pattern(9471));
  EXPECT_EQ(ReadAndCatchExit(), -1);
  EXPECT_EQ(RecordAsString(), Pattern(9471));
  // One call has to bring the whole record; probing for more data after it would make the count 2.
  EXPECT_EQ(host.files.Calls(fakes::FakeFileSystem::Op::kRead), 1);
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

TEST_F(SystemFileTest, ReadsOnlyTheFirstRecordOfALongerFile) {
  // A longer file is no failure: what follows byte 9470 is left unread or ignored.
  std::string contents = Pattern(9471) + std::string(500, '\xAA');
  host.files.AddFile("/bbs/TARNOVEL.DAT", contents);
  EXPECT_EQ(ReadAndCatchExit(), -1);
  EXPECT_EQ(RecordAsString(), Pattern(9471));
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

TEST_F(SystemFileTest, FieldsReadFromTheRecord) {
  std::string contents(9471, '\0');
  // A length byte of 6 and six characters make up DataDir at offset 0. Bytes 4865 and 4866 are the
  // ratio of level 255, where FF FF is -1.
  contents[0] = 6;
  contents.replace(1, 6, "/DATA/");
  contents[4865] = '\xFF';
  contents[4866] = '\xFF';
  host.files.AddFile("/bbs/TARNOVEL.DAT", contents);
  ASSERT_EQ(ReadAndCatchExit(), -1);
  EXPECT_EQ(DataDir(Board().SystemRecord).str(), "/DATA/");
  EXPECT_EQ(LevelRatio(Board().SystemRecord, 255), -1);
}

TEST_F(SystemFileTest, AShortFileStopsTheRunWithFailure100) {
  // One byte less than a record: the run stops, and the missing byte is not taken as zero.
  host.files.AddFile("/bbs/TARNOVEL.DAT", Pattern(9470));
  console::StartConsole();
  EXPECT_EQ(ReadAndCatchExit(), 100);
  EXPECT_THAT(host.process.stdout_bytes,
              MatchesRegex("\xE2\x96\xA0 ERROR   - .*: .*TARNOVEL\\.DAT \\(.*\\)\n"
                           ".*: .*TARNOVEL\\.DAT \\(.*\\); the name comes from the variable "
                           "TARNOVEL \\(/bbs\\)\n"
                           "Runtime error 100 at 0002:\\w\\w\\w\\w\\.\n"));
}

TEST_F(SystemFileTest, AReadOnlyFileIsRead) {
  host.files.AddFile("/bbs/TARNOVEL.DAT", Pattern(9471));
  host.files.SetReadOnly("/bbs/TARNOVEL.DAT");
  EXPECT_EQ(ReadAndCatchExit(), -1);
  EXPECT_EQ(RecordAsString(), Pattern(9471));
}

TEST_F(SystemFileTest, NameIsMatchedWithoutRegardToCase) {
  host.files.AddFile("/Bbs/tarnovel.dat", Pattern(9471));
  EXPECT_EQ(ReadAndCatchExit(), -1);
  EXPECT_EQ(RecordAsString(), Pattern(9471));
}

TEST_F(SystemFileTest, FailuresStopTheRunWithTheirNumbers) {
  struct Case {
    const char* name;
    std::function<void(fakes::FakeFileSystem&)> arrange;
    int failure;
  };
  const Case cases[] = {
      {"missing file", [](fakes::FakeFileSystem& fs) { fs.AddDirectory("/bbs"); }, 2},
      {"missing directory", [](fakes::FakeFileSystem&) {}, 3},
      {"open refused",
       [](fakes::FakeFileSystem& fs) {
         fs.AddFile("/bbs/TARNOVEL.DAT", Pattern(9471));
         fs.FailNth(fakes::FakeFileSystem::Op::kOpenRead, 1, EACCES);
       },
       5},
      {"read error",
       [](fakes::FakeFileSystem& fs) {
         fs.AddFile("/bbs/TARNOVEL.DAT", Pattern(9471));
         // The same errno gives different numbers by operation: EIO is 161 on a read and 162 on a
         // close.
         fs.FailNth(fakes::FakeFileSystem::Op::kRead, 1, EIO);
       },
       161},
      {"close error",
       [](fakes::FakeFileSystem& fs) {
         // The record has been read by the time the close fails, yet the run still stops.
         fs.AddFile("/bbs/TARNOVEL.DAT", Pattern(9471));
         fs.FailNth(fakes::FakeFileSystem::Op::kClose, 1, EIO);
       },
       162},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The calls below go to this host and not to the fixture's, so FailNth counts from the case's
    // own first call and the output holds one report.
    fakes::FakeHost case_host;
    console::StartConsole();  // each case ends a run of its own
    c.arrange(case_host.files);
    EXPECT_EQ(testsupport::StopCodeOf([] { ReadSystemRecord("the variable TARNOVEL (/bbs)"); }),
              c.failure);
    // Off a terminal the failure comes again with where the name came from.
    char expected[256];
    // The pattern keeps \. and \w for the regular expression, and %03d pads the number, so failure
    // 2 is expected as 002.
    std::snprintf(expected, sizeof expected,
                  "\xE2\x96\xA0 ERROR   - .*: .*TARNOVEL\\.DAT \\(.*\\)\n"
                  ".*: .*TARNOVEL\\.DAT \\(.*\\); the name comes from the variable "
                  "TARNOVEL \\(/bbs\\)\n"
                  "Runtime error %03d at 0002:\\w\\w\\w\\w\\.\n",
                  c.failure);
    EXPECT_THAT(case_host.process.stdout_bytes, MatchesRegex(expected));
  }
}

}  // namespace
}  // namespace bbsdata
