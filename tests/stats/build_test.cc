/*
 * Drives BuildStatistics over user files on a fake disk and checks two results: what it draws on
 * the console and whom it puts in the rank tables. The fixture gives each test a fresh run state
 * and a started console. The test then opens a board with OpenBoard, runs the pass with a
 * condition string, and reads the shared state back through TheScreen, Tables and Board. Progress
 * is drawn over itself, so the parameterised test stops the pass with an injected read error to
 * see each intermediate percentage.
 */
#include "stats/build.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bbsdata/layout.h"
#include "bbsdata/userfile.h"
#include "console/console.h"
#include "console/help_screen.h"
#include "fakes/fake_host.h"
#include "stats/rank.h"
#include "support/run_state.h"
#include "support/run_stop.h"
#include "support/screen_cell.h"
#include "support/test_board.h"
#include "text/text.h"

namespace stats {
namespace {

using fakes::FakeFileSystem;
using testboard::TestUser;

// Always 80 characters, blanks included. Columns count from 1 and the string from 0, so column n
// is at index n - 1.
std::string RowText(int row) {
  std::string s;
  for (int column = 1; column <= console::kColumns; ++column) {
    s.push_back(
        static_cast<char>(testsupport::CellAt(console::TheScreen(), column, row).character));
  }
  return s;
}

// One attribute per column, in the same order as RowText, so index 0 is column 1.
std::vector<std::uint8_t> RowAttributes(int row) {
  std::vector<std::uint8_t> attributes;
  for (int column = 1; column <= console::kColumns; ++column) {
    attributes.push_back(testsupport::CellAt(console::TheScreen(), column, row).attribute);
  }
  return attributes;
}

// count cells of one attribute, for building expected rows.
void Append(std::vector<std::uint8_t>* attributes, int count, std::uint8_t attribute) {
  attributes->insert(attributes->end(), count, attribute);
}

// "Building statistics [" fills columns 1 to 21, so the three-character percentage starts at index
// 21 and covers columns 22 to 24.
std::string ProgressField() { return RowText(7).substr(21, 3); }

// Shared setup for the pass. The run state is renewed before the console starts, and the user file
// is closed after each test because OpenBoard leaves it open. The host is a member, so the fake
// disk still exists when TearDown closes the file.
class BuildStatisticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshRunState();
    console::StartConsole();
  }
  void TearDown() override { bbsdata::CloseUserFile(); }

  // Runs the pass and expects the run to stop (an injected read failure).
  void RunExpectingStop(const text::ShortString& acs) {
    // StopCodeOf gives -1 only when the pass returned normally, which here means the injected
    // failure was never reached.
    if (testsupport::StopCodeOf([&] { BuildStatistics(acs); }) == -1)
      ADD_FAILURE() << "the pass did not stop";
  }

  fakes::FakeHost host;
};

// An empty user file shows the screen as it is before any record is visited: the frame is drawn,
// the field is blank and the tables hold nobody.
TEST_F(BuildStatisticsTest, DrawsTheBannerAndAnEmptyProgressLine) {
  testboard::OpenBoard(host.files, "");
  BuildStatistics("");

  // The text is padded to 77 because two leading characters and one closing block bring the row to
  // 80.
  const std::string notice = text::PadRight(console::kNoticeLine, ' ', 77).str();
  const std::string contact = text::PadRight(console::kContactLine, ' ', 77).str();
  EXPECT_EQ(RowText(1), std::string(80, '\xDC'));
  EXPECT_EQ(RowText(2), "\xB2 TNBUL v1.00 - Tarnovel Top Users Bulletin Generator" +
                            std::string(26, ' ') + "\xDB");
  EXPECT_EQ(RowText(3), "\xB1 " + notice + "\xDB");
  EXPECT_EQ(RowText(4), "\xB0 " + contact + "\xDB");
  EXPECT_EQ(RowText(5), std::string(80, '\xDF'));
  EXPECT_EQ(RowText(6), std::string(80, ' '));
  EXPECT_EQ(RowText(7), "Building statistics [   %]" + std::string(54, ' '));

  std::vector<std::uint8_t> row1, row2, row3, row4, row5, row7;
  Append(&row1, 79, 0x09);
  Append(&row1, 1, 0x01);
  Append(&row2, 2, 0x19);
  Append(&row2, 77, 0x1F);
  Append(&row2, 1, 0x08);
  Append(&row3, 79, 0x19);
  Append(&row3, 1, 0x08);
  Append(&row4, 2, 0x19);
  Append(&row4, 77, 0x17);
  Append(&row4, 1, 0x08);
  Append(&row5, 1, 0x01);
  Append(&row5, 79, 0x08);
  // Columns 1 to 20 hold the words, 21 to 24 the bracket and blank field, 25 the percent sign and
  // 26 the closing bracket.
  Append(&row7, 20, 0x07);
  Append(&row7, 4, 0x08);  // "[" and the blank progress field
  Append(&row7, 1, 0x07);
  Append(&row7, 1, 0x08);
  EXPECT_EQ(RowAttributes(1), row1);
  EXPECT_EQ(RowAttributes(2), row2);
  EXPECT_EQ(RowAttributes(3), row3);
  EXPECT_EQ(RowAttributes(4), row4);
  EXPECT_EQ(RowAttributes(5), row5);
  std::vector<std::uint8_t> row7_start = RowAttributes(7);
  // Only the 26 columns with text are compared; the attributes of the blank rest of the row are
  // left open.
  row7_start.resize(26);
  EXPECT_EQ(row7_start, row7);

  // No record: no percentage, and the cursor stays behind the bracket.
  EXPECT_EQ(console::TheScreen().cursor_column, 27);
  EXPECT_EQ(console::TheScreen().cursor_row, 7);
  // Places count from 1, so slot 0 is not looked at. User number 0 marks an empty slot.
  for (const RankTable& table : Tables().RankTables) {
    for (int slot = 1; slot <= kOverflowSlot; ++slot) EXPECT_EQ(table.slots[slot].user, 0u);
  }
}

// A board size and what its progress field must show. The list needs exactly one entry per record,
// which the test asserts before indexing it.
struct ProgressCase {
  int records;
  std::vector<std::string> shown;  // the field after each record
};

// GoogleTest calls this to describe the parameter in its output.
void PrintTo(const ProgressCase& c, std::ostream* out) { *out << c.records << " records"; }

// The field after each of records, written out from its definition: the
// percentage done, rounded half away from zero, right-justified.
std::vector<std::string> ShownFields(int records) {
  std::vector<std::string> shown;
  for (int done = 1; done <= records; ++done) {
    // Rounds in whole numbers, so no floating-point error can enter: twice the percentage is cut,
    // then one is added and the sum halved. For record 1 of 8, 200 / 8 = 25, and (25 + 1) / 2 =
    // 13, the rounded 12.5.
    const int percent = (200 * done / records + 1) / 2;
    std::string field = std::to_string(percent);
    // The percentage runs from 0 to 100, so the field has one to three digits and the padding
    // count cannot go below zero.
    shown.push_back(std::string(3 - field.size(), ' ') + field);
  }
  return shown;
}

// Adds a parameter to the existing fixture, so SetUp, TearDown and the fake host are inherited.
class ProgressTest : public BuildStatisticsTest,
                     public ::testing::WithParamInterface<ProgressCase> {};

// Repeats the pass once per record, letting it get one record further each time.
TEST_P(ProgressTest, ShowsEachRecordsPercentageRightJustified) {
  const ProgressCase& c = GetParam();
  std::vector<TestUser> users(c.records, TestUser{.name = "someone"});
  ASSERT_EQ(c.shown.size(), users.size());
  for (int done = 1; done <= c.records; ++done) {
    SCOPED_TRACE("after record " + std::to_string(done));
    // Each round needs a new screen and a closed user file, since the round before drew on one and
    // opened the other. Otherwise an old percentage could pass for a new one.
    console::StartConsole();
    bbsdata::CloseUserFile();
    testboard::OpenBoard(host.files, users);
    // Records count from 0 in the file, so the failing offset is the first byte after the records
    // already done. With 3 records and 2 done, the third read fails and " 67" stays on screen.
    if (done < c.records) {
      // Stop the pass at the read of the next record: the screen keeps the
      // percentage of the last record visited.
      host.files.FailReadsFrom("/bbs/USERS.DAT", std::uint64_t{bbsdata::kUserRecordSize} * done,
                               EIO);
      RunExpectingStop("");
    } else {
      // The last round has no next record to fail on, so the pass runs to its end and leaves the
      // cursor on the percent sign, just behind the field.
      BuildStatistics("");
      EXPECT_EQ(console::TheScreen().cursor_column, 25);
      EXPECT_EQ(console::TheScreen().cursor_row, 7);
    }
    EXPECT_EQ(ProgressField(), c.shown[done - 1]);
    // A filled field has another attribute than the blank one, which the empty board shows as
    // 0x08.
    for (int column = 22; column <= 24; ++column) {
      EXPECT_EQ(testsupport::CellAt(console::TheScreen(), column, 7).attribute, 0x0F);
    }
    EXPECT_EQ(RowText(7).substr(0, 26), "Building statistics [" + c.shown[done - 1] + "%]");
  }
}

// The small boards are written out by hand, so they do not depend on ShownFields. Of 8 records,
// the odd ones fall on halves: 12.5 shows as 13 and 37.5 as 38.
INSTANTIATE_TEST_SUITE_P(
    Counts, ProgressTest,
    ::testing::Values(ProgressCase{1, {"100"}}, ProgressCase{3, {" 33", " 67", "100"}},
                      ProgressCase{8, {" 13", " 25", " 38", " 50", " 63", " 75", " 88", "100"}},
                      ProgressCase{20, {"  5", " 10", " 15", " 20", " 25", " 30", " 35",
                                        " 40", " 45", " 50", " 55", " 60", " 65", " 70",
                                        " 75", " 80", " 85", " 90", " 95", "100"}},
                      // Many records a percentage, the first at 0%; and 256,
                      // where every 32nd record lies at an exact half (12.5%).
                      ProgressCase{300, ShownFields(300)}, ProgressCase{256, ShownFields(256)}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) {
      return std::to_string(info.param.records) + "Records";
    });

// Five users cover the ways in and out of the tables. Only users 1 and 4 have counters and pass
// both the status bit and the condition; user 4 sits exactly on level 20, so the limit itself is
// included.
TEST_F(BuildStatisticsTest, RanksOnlyIncludedUsersWithLowerNumbersFirstOnTies) {
  testboard::OpenBoard(
      host.files,
      {
          TestUser{.name = "first", .p = 5, .c = 2, .d = 1, .u = 4, .k = 30, .j = 10, .level = 30},
          // Excluded by its status bit although it meets the condition.
          TestUser{.name = "hidden",
                   .p = 90,
                   .c = 90,
                   .d = 90,
                   .u = 90,
                   .k = 90,
                   .j = 90,
                   .status = bbsdata::kStatusExcluded,
                   .level = 30},
          // Fails the condition S20.
          TestUser{
              .name = "newbie", .p = 80, .c = 80, .d = 80, .u = 80, .k = 80, .j = 80, .level = 10},
          // Ties with user 1 on P; other status bits do not exclude.
          TestUser{.name = "second",
                   .p = 5,
                   .c = 1,
                   .d = 3,
                   .u = 1,
                   .k = -4,
                   .j = 2,
                   .status = 0x05,
                   .level = 20},
          // Meets the condition, but zero counters never enter a table.
          TestUser{.name = "idle", .level = 40},
      });
  BuildStatistics("S20");

  // Lists a table's users in rank order, leaving out empty slots. The lookup result is
  // dereferenced unchecked, so the letter must be one that has a table.
  auto users_of = [](char letter) {
    std::vector<std::uint32_t> users;
    const RankTable& table = *TableForLetter(static_cast<std::uint8_t>(letter));
    for (int place = 1; place <= kOverflowSlot; ++place) {
      if (table.slots[place].user != 0) users.push_back(table.slots[place].user);
    }
    return users;
  };
  using Users = std::vector<std::uint32_t>;
  EXPECT_EQ(users_of('P'), (Users{1, 4}));
  EXPECT_EQ(users_of('C'), (Users{1, 4}));
  // Ratios are held as percentages: user 4 has 5 over 1, user 1 has 5 over 2.
  EXPECT_EQ(users_of('R'), (Users{4, 1}));  // 500 ahead of 250
  EXPECT_EQ(users_of('D'), (Users{4, 1}));
  EXPECT_EQ(users_of('U'), (Users{1, 4}));
  EXPECT_EQ(users_of('K'), (Users{1}));  // -4 never enters
  EXPECT_EQ(users_of('J'), (Users{1, 4}));
  EXPECT_EQ(users_of('A'), (Users{4, 1}));  // 300 ahead of 25
  EXPECT_EQ(users_of('B'), (Users{1}));     // 300; user 4 has -200
  EXPECT_EQ(TableForLetter('R')->slots[1].value, 500);
  EXPECT_EQ(TableForLetter('B')->slots[1].value, 300);

  // The pass leaves the last record in CurrentUser, with its ratios.
  EXPECT_EQ(bbsdata::Board().UserIndex, 4);
  // The last user has a zero divisor and so gets 0. A value of 500 here would be left over from
  // user 4.
  EXPECT_EQ(Tables().RatioR, 0);
}

// The cut record has the higher P, so it would take place 1 if it were ranked. It must not count
// towards the total either, or the field would end at 50 instead of 100.
TEST_F(BuildStatisticsTest, IgnoresAnIncompleteLastRecord) {
  std::string bytes = testboard::UserFileBytes({TestUser{.name = "whole", .p = 1}});
  bytes += testboard::UserFileBytes({TestUser{.name = "torn", .p = 9}}).substr(0, 1566);
  testboard::OpenBoard(host.files, bytes);
  BuildStatistics("");
  EXPECT_EQ(TableForLetter('P')->slots[1].user, 1u);
  EXPECT_EQ(TableForLetter('P')->slots[2].user, 0u);
  EXPECT_EQ(ProgressField(), "100");
}

// The record count does not fit 16 bits: 65537 would wrap to 1 and the pass would end after the
// first record.
TEST_F(BuildStatisticsTest, VisitsEveryRecordOfABoardBeyond65535Users) {
  constexpr std::uint32_t kRecords = 65537;
  // Records left as zero bytes have zero counters, so only the three users put in below can enter
  // a table.
  std::string bytes(static_cast<std::size_t>(kRecords) * bbsdata::kUserRecordSize, '\0');
  // Overwrites one record in place. The index counts from 0, while the tables hold user numbers
  // from 1, so index 65535 becomes user 65536.
  auto put_user = [&](std::uint32_t index, const TestUser& user) {
    std::string record = testboard::UserFileBytes({user});
    bytes.replace(static_cast<std::size_t>(index) * bbsdata::kUserRecordSize, record.size(),
                  record);
  };
  put_user(0, TestUser{.name = "first", .p = 5});
  put_user(65535, TestUser{.name = "number 65536", .p = 7});
  put_user(kRecords - 1, TestUser{.name = "last", .p = 9});
  testboard::OpenBoard(host.files, std::move(bytes));
  BuildStatistics("");

  const RankTable& p = *TableForLetter('P');
  // P rises with the user number, so the order also proves that the records at and beyond the
  // 16-bit limit were read.
  EXPECT_EQ(p.slots[1].user, 65537u);
  EXPECT_EQ(p.slots[2].user, 65536u);
  EXPECT_EQ(p.slots[3].user, 1u);
  EXPECT_EQ(ProgressField(), "100");
  // The index of the last record, one less than its user number.
  EXPECT_EQ(bbsdata::Board().UserIndex, 65536);
}

}  // namespace
}  // namespace stats
