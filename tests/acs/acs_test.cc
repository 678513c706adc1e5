#include "acs/acs.h"

#include <gtest/gtest.h>

#include <string>

#include "acs_fixture.h"

namespace acs {
namespace {

namespace uo = bbsdata::user_offset;

// Four users that tell S20, A50 and GF apart (today is 2026-12-23):
//   a: S25, born 1960, female   S20 A50 GF
//   b: S25, born 1980, male     S20
//   c: S10, born 1960, female       A50 GF
//   d: S10, born 1980, male
// Level 25 requires a ratio of 1.00 and nobody has calls, so ZZ holds only
// for c and d (level 10 requires nothing).
struct TestUser {
  std::uint8_t level;
  const char* birth_date;
  char sex;
};
constexpr TestUser kUsers[4] = {
    {25, "01/01/60", 'F'}, {25, "01/01/80", 'M'}, {10, "01/01/60", 'F'}, {10, "01/01/80", 'M'}};

class AcsStringTest : public AcsFixture {
 protected:
  AcsStringTest() {
    SetToday(2026, 12, 23);
    SetLevelRatio(25, 100);
  }
  void LoadUser(const TestUser& u) {
    ClearUser();
    SetLevelS(u.level);
    SetBirthDate(u.birth_date);
    SetSex(u.sex);
  }
  // The results for users a, b, c and d as a string of T and F.
  std::string Results(const std::string& acs) {
    std::string results;
    for (const TestUser& u : kUsers) {
      LoadUser(u);
      results += AcsOk(text::ShortString(std::string_view(acs))) ? 'T' : 'F';
    }
    return results;
  }
};

TEST_F(AcsStringTest, EvaluatesLeftToRightWithGroupsAndMarkers) {
  struct Case {
    std::string acs;
    const char* results;  // users a, b, c, d
  };
  const Case cases[] = {
      {"", "TTTT"},
      {"   ", "TTTT"},
      {"S20", "TTFF"},
      {"s 2 0", "TTFF"},
      {"a50gf", "TFTF"},
      // The markers decide the whole string, "^" first.
      {"^", "TTTT"},
      {"S255&^", "TTTT"},
      {"%^", "TTTT"},
      {"%", "FFFF"},
      {"S0%", "FFFF"},
      {"R%", "FFFF"},
      // Operators, a missing one being "&".
      {"S20A50", "TFFF"},
      {"S20&A50", "TFFF"},
      {"S20|A50", "TTTF"},
      {"!S20", "FFTT"},
      {"S20!A50", "FTFF"},
      {"S20|A50&GF", "TFTF"},
      {"|S20", "TTTT"},
      {"!A50|S20", "TTFT"},
      // After "|" the "!" is a condition without a test.
      {"A50|!S20", "TTFF"},
      {"S20&&A50", "TFFF"},
      // Groups.
      {"S20|(A50&GF)", "TTTF"},
      {"(A50|GF)S20", "TFFF"},
      {"!(A50&GF)", "FTFT"},
      {"()", "TTTT"},
      {"!()", "FFFF"},
      {"(", "TTTT"},
      {"S20(", "TTFF"},
      // Unclosed: the last character is dropped, so "(S30" is "S3".
      {"(S30", "TTTT"},
      {"(S30)", "FFFF"},
      {"S10&(S30|A50", "TTTT"},
      {"S10&(S30|A50)", "TFTF"},
      // No nesting: the inner "(" makes the rest of the group one true
      // condition, and the last ")" is a condition without a test.
      {"(A50&(S30&D5))", "TFTF"},
      {"(GF)|(S20)", "TTTF"},
      // Conditions without a test, and arguments of the wrong kind.
      {"M5S20", "TTFF"},
      {"B10", "TTTT"},
      {"W", "TTTT"},
      {"20", "TTTT"},
      {"SA20", "FFFF"},
      {"ES20", "FFFF"},
      {"JX", "TTTT"},
      {"J", "TTTT"},
      {"ZZ", "FFTT"},
      {"ZZ5", "FFTT"},
      {"Z5", "TTTT"},
      {"\t", "TTTT"},
      // A trailing operator adds nothing, inside a group or not.
      {"S20&", "TTFF"},
      {"S20|", "TTFF"},
      {"S20!", "TTFF"},
      {"(S20|)", "TTFF"},
      {"(S20!)A50", "TFFF"},
      {"!", "TTTT"},
      {"|", "TTTT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Results(c.acs), c.results) << '"' << c.acs << '"';
  }
}

// A condition of up to six tests of one byte answers from its table exactly
// as its walk does; a seventh test, or one of another kind, keeps the walk.
TEST_F(AcsStringTest, AnswerTablesAnswerAsTheWalkDoes) {
  struct Case {
    const char* acs;
    int table_tests;
  };
  const Case cases[] = {
      {"S20", 1},
      {"S20 ! FL", 2},
      {"!S20|FL", 2},
      {"S20 ! FL ! FZ & S10 & (GF | S100)", 6},
      {"(S5|FL)&(GF!FZ)|S100", 5},
      {"S5&(FL|GF)!FZ|S99&S100", 6},
      {"S20 & !FL", 3},  // "&" alone is a test that passes
      {"|S20&", 0},      // true before S20: never looked at
      {"S20&S20&S20", 3},
      {"S1&S2&S3&S4&S5&S6&S7", 0},
      {"S20&A50", 0},
      {"^S20", 0},
      {"%S20", 0},
  };
  for (const Case& c : cases) {
    CompiledAcs compiled;
    CompileAcs(c.acs, &compiled);
    EXPECT_EQ(compiled.table_tests, c.table_tests) << c.acs;
    CompiledAcs walked = compiled;
    walked.table_tests = 0;
    ForEachGridUser([&](const Subject& subject, const std::string& user) {
      EXPECT_EQ(EvaluateAcs(compiled, subject), EvaluateAcs(walked, subject))
          << c.acs << " for " << user;
    });
  }
}

TEST_F(AcsStringTest, FlagLettersTakeExactlyOneCharacter) {
  // EA is one condition, S20 the next; ES is false whatever follows.
  LoadUser(kUsers[0]);
  SetByte(371, 0x80);  // EA
  EXPECT_TRUE(AcsOk("EAS20"));
  EXPECT_FALSE(AcsOk("ES20"));
  SetByte(371, 0x00);
  EXPECT_FALSE(AcsOk("EAS20"));
}

TEST_F(AcsStringTest, AFullStringLosesItsLastCharacterToTheSuppliedOperator) {
  // 253 conditions "B" (no test) and then "S9": at 255 characters the "&"
  // put in front pushes out the "9", and a bare "S" is false.
  std::string full = std::string(253, 'B') + "S9";
  ASSERT_EQ(full.size(), 255u);
  LoadUser(kUsers[0]);
  EXPECT_FALSE(AcsOk(text::ShortString(std::string_view(full))));
  EXPECT_TRUE(AcsOk(text::ShortString(std::string_view(full.substr(1)))));
  // With an operator in front nothing is lost.
  std::string with_operator = "&" + std::string(252, 'B') + "S9";
  EXPECT_TRUE(AcsOk(text::ShortString(std::string_view(with_operator))));
}

TEST_F(AcsStringTest, CallerTextIsNotChanged) {
  text::ShortString s = "s 20";
  LoadUser(kUsers[0]);
  EXPECT_TRUE(AcsOk(s));
  EXPECT_EQ(s.str(), "s 20");
}

TEST(NextAcsTokenTest, CutsOneTokenOffTheFront) {
  struct Case {
    std::string s;
    std::string token;
    std::string rest;
  };
  const Case cases[] = {
      {"S20A18", "&S20", "A18"},
      {"|CA5", "|CA", "5"},
      {"C", "&C", ""},
      {"CAB", "&CA", "B"},
      {"C&S", "&C&", "S"},
      {"Z(", "&Z(", ""},
      {"E1", "&E1", ""},
      {"(A|B)C", "&(A|B)", "C"},
      {"!(A|B))C", "!(A|B)", ")C"},
      {"(AB", "&(AB", ""},
      {"&(", "&(", ""},
      {"!", "!", ""},
      {"&", "&", ""},
      {"&&A18", "&&", "A18"},
      {"|!S30", "|!", "S30"},
      {"S", "&S", ""},
      {"SA20", "&S", "A20"},
      {"X12Y", "&X12", "Y"},
      {"?99)", "&?99", ")"},
      {"20", "&20", ""},
      {"0123S", "&0123", "S"},
      {"A", "&A", ""},
  };
  for (const Case& c : cases) {
    text::ShortString s = text::ShortString(std::string_view(c.s));
    text::ShortString token;
    NextAcsToken(&s, &token);
    EXPECT_EQ(token.str(), c.token) << '"' << c.s << '"';
    EXPECT_EQ(s.str(), c.rest) << '"' << c.s << '"';
  }
}

TEST(NextAcsTokenTest, AFullStringDropsItsLastCharacter) {
  std::string full = "A" + std::string(254, '1');
  text::ShortString s = text::ShortString(std::string_view(full));
  text::ShortString token;
  NextAcsToken(&s, &token);
  EXPECT_EQ(token.str(), "&A" + std::string(253, '1'));
  EXPECT_TRUE(s.empty());
}

}  // namespace
}  // namespace acs
