// The nine top-50 ranking tables and the four derived ratios.
#pragma once

#include <array>
#include <cstdint>

#include "bbsdata/baseline.h"
#include "bbsdata/fields.h"

namespace stats {

struct RankEntry {
  std::uint32_t user = 0;  // record index + 1; 0 marks an empty slot
  std::int32_t value = 0;
};

constexpr int kPlaces = 50;
constexpr int kOverflowSlot = 51;

// Slots 1-50 are the ranking, slot 51 the overflow; slots[0] is unused.
struct RankTable {
  std::array<RankEntry, kOverflowSlot + 1> slots{};
};

// The table letters in their fixed order.
constexpr char kTableLetters[] = {'P', 'C', 'R', 'D', 'U', 'K', 'J', 'A', 'B'};
constexpr int kTableCount = 9;
// What each table ranks, in words, in the same order.
constexpr const char* kTableRanks[kTableCount] = {
    "posts",     "calls",     "posts per call",       "downloads", "uploads",
    "K counter", "J counter", "downloads per upload", "K per J"};
// The tables of ratios (values in hundredths): R, A and B.
constexpr bool IsRatioTable(int table) { return table == 2 || table == 7 || table == 8; }

// The statistics' part of the run state.
struct TableState {
  std::array<RankTable, kTableCount> RankTables{};
  // Quotients times 100 for the user of the last ComputeRatios.
  std::int32_t RatioT = 0, RatioR = 0, RatioA = 0, RatioB = 0;
};
// The run's part (driver::RunState), as handed over by UseTableState; a fresh
// run assigns it a fresh TableState.
TableState& Tables();
void UseTableState(TableState& state);

// The table named by an upper-case table letter, or nullptr.
RankTable* TableForLetter(std::uint8_t letter);

void ClearRankTables();
// Inserts at the first place whose value is strictly less; slots below move
// down one, the entry of place 50 into slot 51.
void InsertRanked(RankTable& table, std::int32_t value, std::uint32_t user);
// InsertRanked of dividend / divisor x 100 as ComputeRatios rounds it (0
// for a divisor of 0 or less).
void InsertRankedQuotient(RankTable& table, std::int32_t dividend, std::int32_t divisor,
                          std::uint32_t user);
// InsertRankedQuotient, the quotient computed only when it may beat place
// 50: most users of a large board beat none. An exact quotient below place
// 50's value rounds to that value at most (the computed one is within far
// less than 0.5 of it), which beats no place; the products fit in 64 bits.
// The test is inline: out of line it saved and restored registers for every
// ranked user (13 of its 27 instructions a call; the pass alone ran 13%
// fewer instructions so).
inline void InsertRankedRatio(RankTable& table, std::int32_t dividend, std::int32_t divisor,
                              std::uint32_t user) {
  const std::int64_t place_50 = table.slots[kPlaces].value;
  if (divisor <= 0 ? place_50 >= 0 : std::int64_t{dividend} * 100 < place_50 * divisor) return;
  InsertRankedQuotient(table, dividend, divisor, user);
}
// The four ratios of a user's counters; without them, of CurrentUser's.
void ComputeRatios(const bbsdata::UserCounters& counters);
void ComputeRatios();

}  // namespace stats
