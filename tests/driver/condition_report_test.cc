#include "driver/condition_report.h"

#include <gtest/gtest.h>

#include <string>

namespace driver {
namespace {

std::optional<text::ShortString> NoConferenceFile(char) { return std::nullopt; }

TEST(ConditionMeaningTest, EveryLetter) {
  struct Case {
    const char* condition;
    const char* meaning;
    bool warns;
  } cases[] = {
      {"S20", "security level at least 20", false},
      {"S300", "security level at least 44 (S300 acts as S44)", true},
      {"S", "S without a number is never met", true},
      {"A18", "age at least 18 years", false},
      {"A", "age at least 65535 years: A without a number is never met", true},
      {"D70000", "D level at least 4464 (D70000 acts as D4464)", false},
      {"K3", "K value exactly 3", false},
      {"L0", "L value exactly 0", false},
      {"T40000", "T value at least -25536 (T40000 acts as T-25536)", false},
      {"U0", "the user in record 0 of USERS.DAT (0 is the first)", false},
      {"X10", "X date at least 10 days after today", false},
      {"Y1200", "time of day at least 20:00", false},
      {"Y1440", "time of day at least 1440 minutes after midnight", true},
      {"EA", "E flag A set", false},
      {"EB", "no E flag B: never met", true},
      {"FL", "letter flag L set", false},
      {"F1", "no letter flag 1: never met", true},
      {"GF", "sex is F (female)", false},
      {"GM", "sex is M (male)", false},
      {"GX", "sex is M (male)", true},
      {"G", "G without a letter is never met", true},
      {"R*", "R flag * set", false},
      {"RZ", "no R flag Z: never met", true},
      {"CA", "conference A: no CONFRENC.DAT, so true", false},
      {"C1", "no conference 1 (only @ and A to Z): never met", true},
      {"ZZ", "posts per call at least the ratio that the user's security level requires", false},
      {"JJ", "flag JJ set", false},
      {"VV", "always true (no V count is kept)", false},
      {"JX", "no such test, counts as true", true},
      {"B10", "no such test, counts as true", true},
      {"!", "no such test, counts as true", true},
      {"(S20", "no such test, counts as true", true},
  };
  for (const Case& c : cases) {
    const ConditionMeaning m = MeaningOf(c.condition, NoConferenceFile);
    EXPECT_EQ(m.meaning, c.meaning) << c.condition;
    EXPECT_EQ(!m.warning.empty(), c.warns) << c.condition << ": " << m.warning;
  }
}

TEST(ConditionMeaningTest, AConferenceShowsItsOwnCondition) {
  const auto entry = [](char letter) -> std::optional<text::ShortString> {
    return letter == 'A' ? text::ShortString("!FL") : text::ShortString("");
  };
  EXPECT_EQ(MeaningOf("CA", entry).meaning,
            "the condition of conference A in CONFRENC.DAT: \"!FL\"");
  EXPECT_EQ(MeaningOf("CB", entry).meaning,
            "conference B has no condition in CONFRENC.DAT, so true");
}

}  // namespace
}  // namespace driver
