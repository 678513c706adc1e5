/*
 * Checks the ranking code from single insertions up to the ratios computed from a raw user record.
 * Insertion tests work on a local table and need no run state; tests that go through Tables or
 * Board renew it first. A table has 50 places plus slot 51, which catches the entry pushed off
 * place 50. InsertRankedRatio is compared with a plain reference calculation followed by
 * InsertRanked, so both ways of ranking a ratio must leave equal tables.
 */
#include "stats/rank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "bbsdata/userfile.h"
#include "support/case_name.h"
#include "support/run_state.h"

namespace stats {
namespace {

using Entries = std::vector<std::pair<std::uint32_t, std::int32_t>>;

// Places 1 to count as (user, value).
Entries Places(const RankTable& table, int count) {
  // Pairs are (user, value), the reverse of InsertRanked's argument order, which takes the value
  // first.
  Entries entries;
  for (int place = 1; place <= count; ++place) {
    entries.emplace_back(table.slots[place].user, table.slots[place].value);
  }
  return entries;
}

// Gives user and value as one pair, so a single comparison covers both.
std::pair<std::uint32_t, std::int32_t> Slot51(const RankTable& table) {
  return {table.slots[kOverflowSlot].user, table.slots[kOverflowSlot].value};
}

// Every slot is first filled with a non-zero user and value, so a slot that the clearing skips
// shows up.
TEST(ClearRankTablesTest, EmptiesEverySlotOfEveryTable) {
  testsupport::FreshRunState();
  for (RankTable& table : Tables().RankTables) {
    for (RankEntry& entry : table.slots) entry = RankEntry{77, -3};
  }
  ClearRankTables();
  for (const RankTable& table : Tables().RankTables) {
    for (int slot = 1; slot <= kOverflowSlot; ++slot) {
      EXPECT_EQ(table.slots[slot].user, 0u);
      EXPECT_EQ(table.slots[slot].value, 0);
    }
  }
}

// Compares addresses, so the lookup must hand out the shared table itself and not a copy of it.
TEST(TableForLetterTest, NamesTheNineTablesInOrderAndNothingElse) {
  testsupport::FreshRunState();
  for (int i = 0; i < kTableCount; ++i) {
    EXPECT_EQ(TableForLetter(static_cast<std::uint8_t>(kTableLetters[i])), &Tables().RankTables[i])
        << kTableLetters[i];
  }
  // Lower case finds nothing, and neither do S and T, which have no table of their own. 0xD0 is
  // 'P' with the top bit set, so a lookup that dropped that bit would wrongly match.
  for (std::uint8_t c :
       std::initializer_list<std::uint8_t>{'p', 'b', 'S', 'T', 'Q', '~', 0, 0xD0}) {
    EXPECT_EQ(TableForLetter(c), nullptr) << static_cast<int>(c);
  }
}

// User 8 equals user 3 and comes later, so it goes behind. As the pass visits users in file order,
// this puts the lower number first on ties.
TEST(InsertRankedTest, EqualValuesGoBehindEarlierOnes) {
  RankTable table{};
  InsertRanked(table, 5, 3);
  InsertRanked(table, 5, 8);
  InsertRanked(table, 7, 9);
  EXPECT_EQ(Places(table, 4), (Entries{{9, 7}, {3, 5}, {8, 5}, {0, 0}}));
}

// An empty slot has the value 0, so a value that entered at 0 or below could not be told from no
// score at all.
TEST(InsertRankedTest, ZeroAndNegativeValuesNeverEnter) {
  RankTable table{};
  InsertRanked(table, 0, 1);
  InsertRanked(table, -1, 2);
  InsertRanked(table, std::numeric_limits<std::int32_t>::min(), 3);
  for (int slot = 1; slot <= kOverflowSlot; ++slot) EXPECT_EQ(table.slots[slot].user, 0u);
}

// Each value beats all earlier ones and goes in at place 1, moving the rest down. After 51
// insertions place 1 holds 51, place 50 holds 2, and the first value, 1, has been pushed into slot
// 51.
TEST(InsertRankedTest, AscendingValuesPushPlace50IntoSlot51) {
  RankTable table{};
  for (std::uint32_t k = 1; k <= 51; ++k) InsertRanked(table, static_cast<std::int32_t>(k), k);
  for (int place = 1; place <= kPlaces; ++place) {
    EXPECT_EQ(table.slots[place].value, 52 - place);
    EXPECT_EQ(table.slots[place].user, static_cast<std::uint32_t>(52 - place));
  }
  EXPECT_EQ(Slot51(table), std::make_pair(1u, 1));
}

// Values 51 to 2 fill the 50 places in order. The final 1 does not beat place 50 and is dropped:
// slot 51 takes only what is pushed out of place 50, never a newcomer directly.
TEST(InsertRankedTest, DescendingValuesLeaveSlot51Empty) {
  RankTable table{};
  for (std::int32_t v = 51; v >= 1; --v) InsertRanked(table, v, static_cast<std::uint32_t>(v));
  EXPECT_EQ(table.slots[1].value, 51);
  EXPECT_EQ(table.slots[kPlaces].value, 2);
  EXPECT_EQ(Slot51(table), std::make_pair(0u, 0));
}

TEST(InsertRankedTest, Slot51IsNotAPlace) {
  RankTable table{};
  for (int place = 1; place <= kPlaces; ++place) {
    // Place n holds user n with value 60 - n, so any entry that moves can be recognised.
    table.slots[place] = RankEntry{static_cast<std::uint32_t>(place), 60 - place};  // 59 .. 10
  }
  table.slots[kOverflowSlot] = RankEntry{99, 4};
  RankTable before = table;

  InsertRanked(table, 7, 100);  // above slot 51, not above place 50
  EXPECT_EQ(Places(table, kPlaces), Places(before, kPlaces));
  EXPECT_EQ(Slot51(table), std::make_pair(99u, 4));

  // 11 equals the value at place 49 and goes behind it, into place 50. User 50 with value 10 moves
  // to slot 51 and replaces the entry there.
  InsertRanked(table, 11, 101);
  EXPECT_EQ(table.slots[kPlaces].user, 101u);
  EXPECT_EQ(table.slots[kPlaces].value, 11);
  EXPECT_EQ(Slot51(table), std::make_pair(50u, 10));
  EXPECT_EQ(table.slots[49].user, 49u);  // the equal value ahead of it stays ahead
}

// What InsertRankedRatio must match: the quotient rounded and held in range
// as ComputeRatios does, then InsertRanked.
std::int32_t ReferenceRatio(std::int32_t dividend, std::int32_t divisor) {
  // A zero or negative divisor gives 0, whatever the dividend.
  if (divisor <= 0) return 0;
  const double rounded = std::round(static_cast<double>(dividend) / divisor * 100.0);
  // The range is checked before the cast, because converting a double that does not fit the
  // integer type is undefined behaviour in C++.
  if (rounded >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

// Concentrates on quotients close to place 50's value, where comparing before rounding would give
// another answer than comparing after it.
TEST(InsertRankedRatioTest, RanksAsTheRoundedQuotientWouldAroundPlace50) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // Place 50's value, then a quotient at it, just above, just below, at a
  // half that rounds up into the table, and one that rounds down to it.
  struct Case {
    std::int32_t place_50, dividend, divisor;
  };
  // Against 150, 301/200 is 150.5 and rounds to 151, which enters; 299/200 is 149.5 and rounds to
  // 150, a tie that stays out. Negative halves round away from zero too: -299/200 is -149.5 and
  // becomes -150.
  for (const Case& c : std::initializer_list<Case>{
           {0, 0, 5},         {0, 1, 300},         {0, 1, 200},         {0, 1, 201},
           {150, 3, 2},       {150, 301, 200},     {150, 299, 200},     {150, 3003, 2000},
           {150, 2999, 2000}, {150, 3, 0},         {-5, 3, 0},          {-150, -3, 2},
           {-151, -3, 2},     {-149, -3, 2},       {-150, -301, 200},   {-150, -299, 200},
           {66, 2, 3},        {67, 2, 3},          {66, 65535, 98301},  {kMax - 1, kMax, 1},
           {kMax, kMax, 1},   {kMin, kMin, 1},     {kMin, kMin + 1, 1}, {100, 5, -1},
           {-100, 5, -1},     {6553500, 65535, 1}, {6553499, 65535, 1}}) {
    SCOPED_TRACE(testing::Message() << c.place_50 << " " << c.dividend << "/" << c.divisor);
    RankTable full{};
    // All slots share one value, so a ratio either beats the whole table or changes nothing.
    for (int place = 1; place <= kOverflowSlot; ++place) {
      full.slots[place] = RankEntry{static_cast<std::uint32_t>(place), c.place_50};
    }
    // The empty table checks the same ratio where place 50 is still free.
    for (RankTable start : {full, RankTable{}}) {
      RankTable expected = start;
      InsertRanked(expected, ReferenceRatio(c.dividend, c.divisor), 1000);
      RankTable got = start;
      InsertRankedRatio(got, c.dividend, c.divisor, 1000);
      EXPECT_EQ(Places(got, kPlaces), Places(expected, kPlaces));
      EXPECT_EQ(Slot51(got), Slot51(expected));
    }
  }
}

// Cut to 16 bits, 65536 would become 0, the mark of an empty slot, and 70001 would become 4465.
TEST(InsertRankedTest, KeepsUserNumbersWiderThan16Bits) {
  RankTable table{};
  InsertRanked(table, 10, 65536);
  InsertRanked(table, 20, 70001);
  EXPECT_EQ(Places(table, 2), (Entries{{70001, 20}, {65536, 10}}));
}

// One user's counters and the four percentages expected from them: t is s over c, r is p over c, a
// is d over u, and b is k over j. The field widths match the record, with s, k and j signed and
// the others unsigned.
struct RatioCase {
  const char* what;
  std::int32_t s, k, j;
  std::uint16_t c, p, d, u;
  std::int32_t t, r, a, b;
};

// Failures name the case, not its bytes.
void PrintTo(const RatioCase& c, std::ostream* out) { *out << c.what; }

// The state is renewed in the constructor, which GoogleTest runs for each case before the test
// body.
class ComputeRatiosTest : public ::testing::TestWithParam<RatioCase> {
 protected:
  ComputeRatiosTest() { testsupport::FreshRunState(); }
};

TEST_P(ComputeRatiosTest, ComputesAllFourRatios) {
  const RatioCase& c = GetParam();
  namespace off = bbsdata::user_offset;
  // Clears the whole record first, then writes the counters at their offsets, because
  // ComputeRatios takes no arguments and reads them from CurrentUser.
  bbsdata::Board().CurrentUser.fill(0);
  std::uint8_t* u = bbsdata::Board().CurrentUser.data();
  bbsdata::WriteS32(u, off::kStatS, c.s);
  bbsdata::WriteS32(u, off::kStatK, c.k);
  bbsdata::WriteS32(u, off::kStatJ, c.j);
  bbsdata::WriteU16(u, off::kStatC, c.c);
  bbsdata::WriteU16(u, off::kStatP, c.p);
  bbsdata::WriteU16(u, off::kStatD, c.d);
  bbsdata::WriteU16(u, off::kStatU, c.u);
  // Values of an earlier user must not survive.
  Tables().RatioT = Tables().RatioR = Tables().RatioA = Tables().RatioB = 12345;
  ComputeRatios();
  EXPECT_EQ(Tables().RatioT, c.t);
  EXPECT_EQ(Tables().RatioR, c.r);
  EXPECT_EQ(Tables().RatioA, c.a);
  EXPECT_EQ(Tables().RatioB, c.b);
}

// Ends of the 32-bit range, where ratios too large or too small must stop. For example, 21474837
// over 1 gives 2147483700, which is above the upper end, while 21474836 gives 2147483600 and still
// fits.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeRatiosTest,
    ::testing::Values(
        //        what                       s   k   j   c   p   d   u    t   r   a   b
        RatioCase{"all zero divisors", 500, 40, 0, 0, 9, 7, 0, 0, 0, 0, 0},
        RatioCase{"half rounds up", 1, 0, 0, 8, 0, 0, 0, 13, 0, 0, 0},
        RatioCase{"negative half rounds down", -1, 0, 0, 8, 0, 0, 0, -13, 0, 0, 0},
        RatioCase{"two thirds, one third", 0, 0, 0, 3, 2, 1, 3, 0, 67, 33, 0},
        RatioCase{"k over j", 0, 3, 2, 0, 0, 0, 0, 0, 0, 0, 150},
        RatioCase{"negative j gives 0", 0, 3, -5, 0, 0, 0, 0, 0, 0, 0, 0},
        RatioCase{"negative k", 0, -3, 2, 0, 0, 0, 0, 0, 0, 0, -150},
        RatioCase{"16-bit counters are unsigned", 0, 0, 0, 65535, 65535, 65535, 1, 0, 100, 6553500,
                  0},
        RatioCase{"t above the 32-bit range is held", 21474837, 0, 0, 1, 0, 0, 0, kMax, 0, 0, 0},
        RatioCase{"t below the 32-bit range is held", kMin, 0, 0, 1, 0, 0, 0, kMin, 0, 0, 0},
        RatioCase{"b far above the range is held", 0, kMax, 1, 0, 0, 0, 0, 0, 0, 0, kMax},
        RatioCase{"b far below the range is held", 0, kMin, 1, 0, 0, 0, 0, 0, 0, 0, kMin},
        RatioCase{"b just inside the range", 0, 21474836, 1, 0, 0, 0, 0, 0, 0, 0, 2147483600}),
    [](const ::testing::TestParamInfo<RatioCase>& info) {
      // Descriptions must stay different once spaces and punctuation are gone, because GoogleTest
      // requires unique test names. "k over j" becomes "KOverJ".
      return testsupport::CaseName(info.param.what);
    });

}  // namespace
}  // namespace stats
