#include "acs/conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "acs/acs.h"
#include "acs/calendar.h"
#include "acs_fixture.h"
#include "bbsdata/layout.h"

namespace acs {
namespace {

namespace uo = bbsdata::user_offset;

class ConditionTest : public AcsFixture {
 protected:
  // The test that the condition's first character chooses, for CurrentUser.
  static bool Met(const text::ShortString& condition) {
    return RunTest(CompileTest(condition),
                   Subject{bbsdata::Board().CurrentUser, bbsdata::Board().UserIndex});
  }
  // The test of `letter` over the condition's argument, for CurrentUser.
  static bool MetAs(std::uint8_t letter, const text::ShortString& condition) {
    return RunTest(CompileTestOf(letter, condition),
                   Subject{bbsdata::Board().CurrentUser, bbsdata::Board().UserIndex});
  }
};

// The number tests: each row sets one field and evaluates one condition.
TEST_F(ConditionTest, NumberTestsReduceTheirArgumentToTheFieldWidth) {
  enum Field { kLevelS, kLevelD, kValueK, kValueL, kValueT, kUserIndex };
  struct Case {
    Field field;
    std::int32_t value;
    const char* condition;
    bool expected;
  };
  const Case cases[] = {
      // An empty argument, or one beyond 2147483647, fails the read: false.
      {kLevelS, 255, "S", false},
      {kLevelS, 255, "S2147483648", false},
      {kLevelD, 255, "D", false},
      {kValueK, 0, "K", false},
      {kValueL, 0, "L", false},
      {kValueT, 100, "T", false},
      {kUserIndex, 0, "U", false},
      // S modulo 256.
      {kLevelS, 0, "S0", true},
      {kLevelS, 0, "S256", true},
      {kLevelS, 43, "S300", false},
      {kLevelS, 44, "S300", true},
      {kLevelS, 19, "S20", false},
      {kLevelS, 20, "S20", true},
      {kLevelS, 255, "S255", true},
      {kLevelS, 0, "S2147483647", false},  // 2147483647 mod 256 = 255
      // D compares with 16 bits.
      {kLevelD, 255, "D256", false},
      {kLevelD, 0, "D65536", true},
      {kLevelD, 5, "D5", true},
      {kLevelD, 4, "D5", false},
      // K and L: equality with 16 bits, so 261 is not 5.
      {kValueK, 5, "K5", true},
      {kValueK, 5, "K6", false},
      {kValueK, 5, "K65541", true},
      {kValueK, 5, "K261", false},
      {kValueL, 200, "L200", true},
      {kValueL, 200, "L65736", true},
      {kValueL, 200, "L456", false},
      // T: both signed 16-bit; 40000 is -25536.
      {kValueT, -25536, "T40000", true},
      {kValueT, -25537, "T40000", false},
      {kValueT, 0, "T0", true},
      {kValueT, -1, "T0", false},
      {kValueT, 32767, "T32767", true},
      // U: the index against a signed 16-bit number.
      {kUserIndex, 0, "U0", true},
      {kUserIndex, 1, "U0", false},
      {kUserIndex, 32767, "U32767", true},
      {kUserIndex, 40000, "U40000", false},
      {kUserIndex, 65536, "U0", false},
      {kUserIndex, -1, "U65535", true},
  };
  for (const Case& c : cases) {
    // Every byte around the fields set: a test of one byte looks at no other.
    ClearUser();
    for (std::size_t offset = uo::kValueK - 1; offset <= uo::kLevelD + 1; ++offset) {
      SetByte(offset, 0xFF);
    }
    bbsdata::Board().UserIndex = 0;
    switch (c.field) {
      case kLevelS:
        SetByte(uo::kLevelS, static_cast<std::uint8_t>(c.value));
        break;
      case kLevelD:
        SetByte(uo::kLevelD, static_cast<std::uint8_t>(c.value));
        break;
      case kValueK:
        SetByte(uo::kValueK, static_cast<std::uint8_t>(c.value));
        break;
      case kValueL:
        SetByte(uo::kValueL, static_cast<std::uint8_t>(c.value));
        break;
      case kValueT:
        SetS16(uo::kValueT, static_cast<std::int16_t>(c.value));
        break;
      case kUserIndex:
        bbsdata::Board().UserIndex = c.value;
        break;
    }
    EXPECT_EQ(Met(c.condition), c.expected) << c.condition << " with " << c.value;
  }
}

TEST_F(ConditionTest, AgeTurnsOnTheBirthday) {
  SetBirthDate("12/25/80");
  struct Case {
    int year, month, day;
    const char* condition;
    bool expected;
  };
  const Case cases[] = {
      {2025, 12, 24, "A45", false}, {2025, 12, 24, "A44", true}, {2025, 12, 25, "A45", true},
      {2025, 12, 26, "A45", true},  {2026, 1, 2, "A46", false},  {2026, 1, 2, "A45", true},
      {2025, 11, 30, "A45", false}, {2025, 1, 1, "A44", true},   {2025, 1, 1, "A45", false},
  };
  for (const Case& c : cases) {
    SetToday(c.year, c.month, c.day);
    EXPECT_EQ(MetAs('A', c.condition), c.expected)
        << c.condition << " on " << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST_F(ConditionTest, AgeReadsTheClockAtEveryCall) {
  SetBirthDate("12/25/80");
  SetToday(2025, 12, 24);
  EXPECT_FALSE(AcsOk("A45"));
  SetToday(2025, 12, 25);  // midnight passed between two users
  EXPECT_TRUE(AcsOk("A45"));
  EXPECT_EQ(host.clock.today_calls, 2);
}

TEST_F(ConditionTest, AgeOfUnusualBirthDates) {
  SetToday(2026, 12, 23);
  // Empty: month and day 65535, year 19, so the age is 2026 - 19 - 1.
  SetBirthDate("");
  EXPECT_TRUE(MetAs('A', "A2006"));
  EXPECT_FALSE(MetAs('A', "A2007"));
  EXPECT_TRUE(MetAs('A', "A21"));
  // A failed read of the minimum compares with 65535.
  EXPECT_FALSE(MetAs('A', "A"));

  // Born after today's year: the age -1 counts as 65535 and meets anything.
  SetToday(1998, 6, 1);
  SetBirthDate("01/01/99");
  EXPECT_TRUE(MetAs('A', "A65535"));
  EXPECT_TRUE(MetAs('A', "A"));
  // A date cut short: "12/2" has day 2 and no year digits ("19" alone).
  SetToday(2026, 12, 23);
  SetBirthDate("12/2");
  EXPECT_TRUE(MetAs('A', "A2007"));
  EXPECT_FALSE(MetAs('A', "A2008"));
  // Garbage in the month counts as 65535: always "before the birthday".
  SetBirthDate("xx/01/80");
  EXPECT_TRUE(MetAs('A', "A45"));
  EXPECT_FALSE(MetAs('A', "A46"));
}

TEST_F(ConditionTest, DaysOfXAgainstToday) {
  SetToday(2026, 12, 23);
  std::int32_t today = DaysSince1970(2026, 12, 23);
  SetS32(uo::kTimeX, 86400 * (today + 3) + 5000);
  EXPECT_TRUE(MetAs('X', "X3"));
  EXPECT_FALSE(MetAs('X', "X4"));
  EXPECT_TRUE(MetAs('X', "X0"));
  EXPECT_FALSE(MetAs('X', "X"));

  // A negative argument: 65535 is -1.
  SetS32(uo::kTimeX, 86400 * (today - 1));
  EXPECT_TRUE(MetAs('X', "X65535"));
  EXPECT_FALSE(MetAs('X', "X0"));
  SetS32(uo::kTimeX, 86400 * (today - 2));
  EXPECT_FALSE(MetAs('X', "X65535"));
}

TEST_F(ConditionTest, DaysOfXAcrossNewYear) {
  SetS32(uo::kTimeX, 86400 * DaysSince1970(2026, 1, 1) + 60);  // 2026-01-01 00:01
  SetToday(2025, 12, 31);
  EXPECT_TRUE(MetAs('X', "X1"));
  EXPECT_FALSE(MetAs('X', "X2"));
  SetToday(2026, 1, 1);
  EXPECT_FALSE(MetAs('X', "X1"));
  EXPECT_TRUE(MetAs('X', "X0"));
  SetToday(2026, 1, 2);
  EXPECT_FALSE(MetAs('X', "X0"));
}

TEST_F(ConditionTest, DaysOfXTruncateTowardZeroBefore1970) {
  SetToday(1970, 1, 1);
  // -86399 s is day 0 when truncated (a floor would make it day -1).
  SetS32(uo::kTimeX, -86399);
  EXPECT_TRUE(MetAs('X', "X0"));
  SetS32(uo::kTimeX, -86400);
  EXPECT_FALSE(MetAs('X', "X0"));
  EXPECT_TRUE(MetAs('X', "X65535"));
}

TEST_F(ConditionTest, TimeOfDayOfY) {
  struct Case {
    int hour, minute;
    const char* condition;
    bool expected;
  };
  const Case cases[] = {
      {20, 0, "Y1200", true},   {20, 0, "Y1201", false}, {23, 59, "Y1439", true},
      {23, 59, "Y1440", false}, {0, 0, "Y0", true},      {0, 0, "Y1", false},
      {0, 0, "Y65536", true},   {12, 0, "Y", false},
  };
  for (const Case& c : cases) {
    SetTime(c.hour, c.minute);
    EXPECT_EQ(MetAs('Y', c.condition), c.expected)
        << c.condition << " at " << c.hour << ":" << c.minute;
  }
}

TEST_F(ConditionTest, FlagTestsOfEAndRAndJJ) {
  struct Case {
    const char* condition;
    std::size_t offset;
    std::uint8_t mask;
  };
  const Case cases[] = {
      {"EA", 371, 0x80}, {"EV", 371, 0x10}, {"EN", 371, 0x04}, {"RL", 370, 0x01}, {"RC", 370, 0x02},
      {"RV", 370, 0x04}, {"RU", 370, 0x08}, {"RA", 370, 0x10}, {"R*", 370, 0x20}, {"RP", 370, 0x40},
      {"RE", 370, 0x80}, {"RK", 371, 0x01}, {"RM", 371, 0x02}, {"R1", 372, 0x10}, {"R2", 372, 0x20},
      {"R3", 372, 0x40}, {"R4", 372, 0x80}, {"JJ", 371, 0x40},
  };
  for (const Case& c : cases) {
    // Only the flag's own bit set: true.
    ClearUser();
    SetByte(c.offset, c.mask);
    EXPECT_TRUE(Met(c.condition)) << c.condition;
    // Every other flag bit set: false.
    SetByte(370, 0xFF);
    SetByte(371, 0xFF);
    SetByte(372, 0xFF);
    SetByte(c.offset, static_cast<std::uint8_t>(0xFF & ~c.mask));
    EXPECT_FALSE(Met(c.condition)) << c.condition;
  }
  // These cases, written out by hand, are every flag of the table.
  ASSERT_EQ(std::size(cases), std::size(bbsdata::kFlagConditions));
  for (const bbsdata::FlagCondition& flag : bbsdata::kFlagConditions) {
    const std::string name{flag.letter, flag.argument};
    const auto it = std::find_if(std::begin(cases), std::end(cases),
                                 [&](const Case& c) { return name == c.condition; });
    ASSERT_NE(it, std::end(cases)) << name;
    EXPECT_EQ(it->offset, bbsdata::user_offset::kFlagSet + flag.element / 8) << name;
    EXPECT_EQ(it->mask, 1u << (flag.element % 8)) << name;
  }
}

TEST_F(ConditionTest, FlagTestsWithOtherCharactersAreFalse) {
  SetByte(370, 0xFF);
  SetByte(371, 0xFF);
  SetByte(372, 0xFF);
  for (const char* condition : {"EX", "E1", "Ea", "E", "RX", "R5", "Ra", "R"}) {
    EXPECT_FALSE(Met(condition)) << condition;
  }
}

TEST_F(ConditionTest, LetterFlagsOfF) {
  struct Case {
    std::uint8_t character;
    std::size_t offset;
    std::uint8_t mask;
  };
  const Case cases[] = {{'@', 375, 0x01}, {'A', 375, 0x02}, {'G', 375, 0x80}, {'H', 376, 0x01},
                        {'P', 377, 0x01}, {'X', 378, 0x01}, {'Z', 378, 0x04}, {'_', 378, 0x80}};
  for (const Case& c : cases) {
    std::string condition = {'F', static_cast<char>(c.character)};
    ClearUser();
    SetByte(c.offset, c.mask);
    EXPECT_TRUE(MetAs('F', text::ShortString(std::string_view(condition)))) << condition;
    for (std::size_t b = 375; b <= 378; ++b) SetByte(b, 0xFF);
    SetByte(c.offset, static_cast<std::uint8_t>(0xFF & ~c.mask));
    EXPECT_FALSE(MetAs('F', text::ShortString(std::string_view(condition)))) << condition;
  }
  for (std::size_t b = 375; b <= 378; ++b) SetByte(b, 0xFF);
  EXPECT_FALSE(MetAs('F', "F1"));
  EXPECT_FALSE(MetAs('F', "F`"));
  EXPECT_FALSE(MetAs('F', "F?"));
  EXPECT_FALSE(MetAs('F', "F"));
}

TEST_F(ConditionTest, SexOfG) {
  struct Case {
    char sex;
    const char* condition;
    bool expected;
  };
  const Case cases[] = {{'F', "GF", true},  {'M', "GF", false}, {'M', "GM", true},
                        {'M', "GX", true},  {'F', "GM", false}, {'f', "GF", false},
                        {'m', "GM", false}, {'M', "G", false},  {'F', "G", false}};
  // The bytes on either side set: the test looks at Sex alone.
  SetByte(uo::kSex - 1, 0xFF);
  SetByte(uo::kSex + 1, 0xFF);
  for (const Case& c : cases) {
    SetSex(c.sex);
    EXPECT_EQ(MetAs('G', c.condition), c.expected) << c.condition << " for " << c.sex;
  }
}

TEST_F(ConditionTest, RatioOfZZ) {
  struct Case {
    std::uint8_t level;
    std::int16_t ratio;
    std::uint16_t posts, calls;
    bool expected;
  };
  const Case cases[] = {
      {7, 50, 1, 2, true},  // equality counts
      {7, 50, 1, 3, false},
      {7, -5, 0, 1, true},  // a negative requirement is met with any calls
      {7, 0, 0, 1, true},
      {7, 100, 65535, 65535, true},
      {7, 32767, 65535, 200, true},  // 6553500 >= 6553400
      {7, 32767, 65535, 201, false},
      // No calls: the quotient is 0.
      {7, 0, 5, 0, true},
      {7, -1, 5, 0, true},
      {7, 1, 5, 0, false},
      // Level 255 reads the last entry of the table.
      {255, 200, 2, 1, true},
      {255, 201, 2, 1, false},
  };
  for (const Case& c : cases) {
    bbsdata::Board().SystemRecord.fill(0);
    SetLevelS(c.level);
    SetLevelRatio(c.level, c.ratio);
    SetU16(uo::kStatP, c.posts);
    SetU16(uo::kStatC, c.calls);
    EXPECT_EQ(Met("ZZ"), c.expected)
        << "level " << int(c.level) << " ratio " << c.ratio << " " << c.posts << "/" << c.calls;
  }
  // The entry of level 255 sits at offsets 4865-4866.
  bbsdata::Board().SystemRecord.fill(0);
  bbsdata::Board().SystemRecord[4865] = 0xFF;
  bbsdata::Board().SystemRecord[4866] = 0x7F;  // 32767
  SetLevelS(255);
  SetU16(uo::kStatP, 1);
  SetU16(uo::kStatC, 1);
  EXPECT_FALSE(Met("ZZ"));
}

TEST_F(ConditionTest, VVIsTrueForEveryUser) {
  EXPECT_TRUE(MetAs('V', "VV"));
  for (std::size_t i = 0; i < 25; ++i) SetByte(uo::kListVV + i, 0xFF);
  EXPECT_TRUE(MetAs('V', "VV"));
}

}  // namespace
}  // namespace acs
