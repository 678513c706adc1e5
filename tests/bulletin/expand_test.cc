#include "bulletin/expand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "bbsdata/userfile.h"
#include "bulletin/generate.h"
#include "fakes/fake_host.h"
#include "stats/rank.h"
#include "support/run_state.h"
#include "support/test_board.h"

namespace bulletin {
namespace {

using testboard::TestUser;

TEST(RatioTextTest, WritesQuotientPointTwoDigits) {
  struct Case {
    std::int32_t ratio;
    const char* text;
  };
  for (const Case& c : {Case{1234, "12.34"}, Case{5, "0.05"}, Case{100, "1.00"}, Case{0, "0.00"},
                        Case{2147483647, "21474836.47"},
                        // One sign in front, never one in the hundredths as well.
                        Case{-150, "-1.50"}, Case{-5, "-0.05"}, Case{-100, "-1.00"},
                        Case{-2147483647 - 1, "-21474836.48"}}) {
    EXPECT_EQ(RatioText(c.ratio).str(), c.text) << c.ratio;
  }
}

// Table P: places 1-4 and the overflow slot 51 hold users 1-5; table C has
// user 2 at place 1; every other slot is empty.
class ExpandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshRunState();
    testboard::OpenBoard(host.files, {
                                         TestUser{.name = "jOHN sMITH",
                                                  .second_name = "the hacker",
                                                  .p = 1234,
                                                  .c = 100,
                                                  .d = 5,
                                                  .u = 100,
                                                  .s = -150,
                                                  .k = 1,
                                                  .j = 1},
                                         TestUser{.name = "maximilian von hohenstauf",
                                                  .second_name = "max",
                                                  .p = 600,
                                                  .c = 100,
                                                  .s = -5,
                                                  .k = -7,
                                                  .j = 3},
                                         // Callers whose names look like codes or end in "~".
                                         TestUser{.name = "~ N01", .p = 300},
                                         TestUser{.name = "zed ~", .p = 200},
                                         TestUser{.name = "ollie overflow", .p = 100},
                                     });
    stats::RankTable& p = *stats::TableForLetter('P');
    for (std::uint32_t user = 1; user <= 4; ++user) p.slots[user] = stats::RankEntry{user, 1};
    p.slots[stats::kOverflowSlot] = stats::RankEntry{5, 1};
    stats::TableForLetter('C')->slots[1] = stats::RankEntry{2, 100};
  }
  void TearDown() override { bbsdata::CloseUserFile(); }

  fakes::FakeHost host;
};

struct Case {
  const char* line;
  const char* expanded;
};

TEST_F(ExpandLineTest, ExpandsCodesAsTheyStand) {
  const Case cases[] = {
      {"no codes here", "no codes here"},
      {"~PN01{20|", "John Smith          |"},
      {"~PN01}20|", "          John Smith|"},
      {"~PN02{20|", "Maximilian Von Hohen|"},  // 25 characters cut to 20
      {"~PN02}20|", "Maximilian Von Hohen|"},
      {"~PN01{00|", "John Smith|"},
      {"~PN01}00|", "John Smith|"},
      {"~PN01{2x|", "John Smith{2x|"},
      {"~PN01]20|", "John Smith]20|"},
      {"~PN01}2", "John Smith}2"},
      {"~PN01{", "John Smith{"},
      {"~PP01}06|~PP01{06|", "  1234|1234  |"},
      {"~PN01|~PM01|~PP01|~PC01|~PD01|~PU01|~PK01|~PJ01|~PS01|~PT01|~PR01|~PA01|~PB01",
       "John Smith|The Hacker|1234|100|5|100|1|1|-150|-1.50|12.34|0.05|1.00"},
      {"~PT02 ~PB02 ~CN01", "-0.05 -2.33 Maximilian Von Hohenstauf"},
      {"x~PC01", "x100"},
      {"x~PC0", "x~PC0"},
      {"~", "~"},
      {"~PN01~PC01", "John Smith100"},
      {"~PN 1", "John Smith"},  // StrToIntDef skips leading blanks
      // An empty place, and places that name no slot, show the empty user.
      {"~PN10 ~PM10 ~PP10 ~PT10 ~PB10", "<none> <none> 0 0.00 0.00"},
      {"~PN51", "Ollie Overflow"},
      {"[~PN00][~PN52][~PN99][~PN-1][~PNxx]", "[<none>][<none>][<none>][<none>][<none>]"},
      // No field: the code goes, its user stays loaded for "Q" (no table).
      {"~PX01{10~QN01", "John Smith"},
      {"a~pn01b", "ab"},
      // "~~PN0" names no table: StatP of the user in memory (user 5 here).
      {"~~PN01", "1001"},
      // User data is copied literally: a name that reads like a code, or
      // ends in "~" in front of text that would complete one, stays text.
      {"~PN03", "~ N01"},
      {"~PN03 and ~PC01", "~ N01 and 100"},
      {"~PN04PN01", "Zed ~PN01"},
  };
  for (const Case& c : cases) {
    bbsdata::LoadUserByNumber(5);
    EXPECT_EQ(ExpandLine(c.line).str(), c.expanded) << c.line;
  }
}

TEST_F(ExpandLineTest, CarriesTheLoadedUserOverToTheNextLine) {
  EXPECT_EQ(ExpandLine("~CX01").str(), "");
  EXPECT_EQ(ExpandLine("~QN01 ~QT01").str(), "Maximilian Von Hohenstauf -0.05");
}

TEST_F(ExpandLineTest, KeepsLinesWithinTheirCapacity) {
  const std::string full(255, 'a');
  EXPECT_EQ(ExpandLine(text::ShortString(full)).str(), full);

  // The first code grows the line past 255: the end is cut, and the code
  // that still fits is expanded after it.
  const std::string line = "~PN01}99" + std::string(140, 'b') + "~PC01" + std::string(100, 'c');
  ASSERT_EQ(line.size(), 253u);
  const std::string expected =
      std::string(89, ' ') + "John Smith" + std::string(140, 'b') + "100" + std::string(11, 'c');
  EXPECT_EQ(ExpandLine(text::ShortString(line)).str(), expected);

  // A value that does not fit is cut at 255 and the scan ends there.
  const std::string near_end = std::string(250, 'd') + "~PN01";
  EXPECT_EQ(ExpandLine(text::ShortString(near_end)).str(), std::string(250, 'd') + "John ");
}

}  // namespace
}  // namespace bulletin
