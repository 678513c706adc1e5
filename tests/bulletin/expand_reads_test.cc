// How often expanding a line reads the user file: the codes of one line that
// name the same user in a row read its record once.
#include <gtest/gtest.h>

#include <string>

#include "bbsdata/userfile.h"
#include "bulletin/expand.h"
#include "bulletin/generate.h"
#include "fakes/fake_host.h"
#include "stats/rank.h"
#include "support/run_state.h"
#include "support/test_board.h"

namespace bulletin {
namespace {

using Op = fakes::FakeFileSystem::Op;
using testboard::TestUser;

// Table P: users 1 and 2 at places 1 and 2; place 3 is empty.
class ExpandReadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshRunState();
    testboard::OpenBoard(host.files, {TestUser{.name = "ann", .p = 50, .c = 10},
                                      TestUser{.name = "bob", .p = 40, .c = 20}});
    stats::RankTable& p = *stats::TableForLetter('P');
    p.slots[1] = stats::RankEntry{1, 50};
    p.slots[2] = stats::RankEntry{2, 40};
  }
  void TearDown() override { bbsdata::CloseUserFile(); }

  // The expanded line and the record reads it took.
  std::string Expand(const char* line, int* reads) {
    const int before = host.files.Calls(Op::kReadAt);
    std::string expanded = ExpandLine(line).str();
    *reads = host.files.Calls(Op::kReadAt) - before;
    return expanded;
  }

  fakes::FakeHost host;
};

TEST_F(ExpandReadsTest, CodesOfOneUserInALineReadTheRecordOnce) {
  struct Case {
    const char* line;
    const char* expanded;
    int reads;
  };
  const Case cases[] = {
      {"~PN01 ~PP01 ~PC01 ~PR01", "Ann 50 10 5.00", 1},
      {"~PN01 ~PN02 ~PP01", "Ann Bob 50", 3},
      // An empty place clears the user in between: the next code reads again.
      {"~PP01 ~PN03 ~PP01", "50 <none> 50", 2},
      // A code naming no table keeps the user the line loaded last.
      {"~PN02 ~XP01 ~PC02", "Bob 40 20", 1},
  };
  for (const Case& c : cases) {
    int reads = 0;
    EXPECT_EQ(Expand(c.line, &reads), c.expanded) << c.line;
    EXPECT_EQ(reads, c.reads) << c.line;
  }
  // Each line reads afresh, even for the user the line before ended with.
  int reads = 0;
  Expand("~PN01", &reads);
  EXPECT_EQ(Expand("~PP01", &reads), "50");
  EXPECT_EQ(reads, 1);
}

}  // namespace
}  // namespace bulletin
