// What the statistics pass holds for its duration: its inclusion condition
// made ready once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "acs/acs.h"
#include "acs/conference_file.h"
#include "acs_fixture.h"

namespace acs {
namespace {

class AcsPassTest : public AcsFixture {
 protected:
  AcsPassTest() {
    SetDataDir("\\BBS\\");
    host.files.AddDirectory("/bbs");
  }
  ~AcsPassTest() override { ReleaseCondition(); }
};

TEST_F(AcsPassTest, AHeldConditionGivesWhatAcsOkGivesForEachUser) {
  WriteConferences({{'A', "!FL & (GF | S100)"}});
  const text::ShortString condition = "s20 & CA & (gm | s50)";
  HoldCondition(condition);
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
    EXPECT_EQ(HeldConditionOk(condition), u.expected) << int(u.level) << u.sex;
    EXPECT_EQ(AcsOk(condition), u.expected) << int(u.level) << u.sex;
  }
  // Another object, even one of the same text, is simply evaluated.
  const text::ShortString other = "S250";
  SetLevelS(200);
  EXPECT_FALSE(HeldConditionOk(other));
  ReleaseCondition();
  EXPECT_TRUE(HeldConditionOk(condition));
}

TEST_F(AcsPassTest, AHeldConditionNeverAnswersForAnotherText) {
  SetLevelS(30);
  text::ShortString condition = "S20";
  HoldCondition(condition);
  EXPECT_TRUE(HeldConditionOk(condition));
  EXPECT_FALSE(HeldConditionOk("S40"));  // another text: evaluated as itself
  condition = "S31";                     // the held object changed under it
  EXPECT_FALSE(HeldConditionOk(condition));
  EXPECT_TRUE(HeldConditionOk("S20"));  // the same text in another object
}

TEST_F(AcsPassTest, ManyDifferentTextsInTurnKeepTheirOwnResults) {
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
