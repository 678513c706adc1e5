// Condition texts are made ready once and kept: a kept text must answer
// for every user afresh, and never for another text.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "acs/acs.h"
#include "acs/conference_file.h"
#include "acs_fixture.h"

namespace acs {
namespace {

class KeptConditionTest : public AcsFixture {
 protected:
  KeptConditionTest() {
    SetDataDir("\\BBS\\");
    host.files.AddDirectory("/bbs");
  }
};

TEST_F(KeptConditionTest, AKeptConditionAnswersForEachUserInTurn) {
  WriteConferences({{'A', "!FL & (GF | S100)"}});
  const text::ShortString condition = "s20 & CA & (gm | s50)";
  struct User {
    std::uint8_t level;
    char sex;
    bool expected;
  };
  for (const User& u :
       {User{10, 'F', false}, User{20, 'F', false}, User{50, 'F', true}, User{100, 'F', true},
        User{100, 'M', true}, User{20, 'M', false}, User{200, 'M', true}}) {
    SetLevelS(u.level);
    SetSex(u.sex);
    EXPECT_EQ(AcsOk(condition), u.expected) << int(u.level) << u.sex;
  }
}

TEST_F(KeptConditionTest, ManyDifferentTextsInTurnKeepTheirOwnResults) {
  // More texts than are kept at a time, each asked again and again: none
  // may answer for another.
  SetLevelS(37);
  for (int round = 0; round < 3; ++round) {
    for (int n = 30; n < 45; ++n) {
      const text::ShortString s(std::string_view("S" + std::to_string(n)));
      EXPECT_EQ(AcsOk(s), 37 >= n) << s;
      const text::ShortString grouped(std::string_view("(S" + std::to_string(n) + "|GF)"));
      EXPECT_EQ(AcsOk(grouped), 37 >= n) << grouped;
    }
  }
}

}  // namespace
}  // namespace acs
