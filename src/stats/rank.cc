#include "stats/rank.h"

#include <limits>

#include "bbsdata/fields.h"
#include "bbsdata/userfile.h"
#include "stats/round_half_away.h"

namespace stats {

namespace {

TableState* tables = nullptr;

}  // namespace

TableState& Tables() { return *tables; }

void UseTableState(TableState& state) { tables = &state; }

RankTable* TableForLetter(std::uint8_t letter) {
  for (int i = 0; i < kTableCount; ++i) {
    if (static_cast<std::uint8_t>(kTableLetters[i]) == letter) return &Tables().RankTables[i];
  }
  return nullptr;
}

void ClearRankTables() {
  for (RankTable& table : Tables().RankTables) table.slots.fill(RankEntry{});
}

void InsertRanked(RankTable& table, std::int32_t value, std::uint32_t user) {
  // Places never rise in value from 1 to 50, so a value that does not beat
  // place 50 beats none: most users of a large board end here at once
  // instead of after a scan of all 50 places.
  if (table.slots[kPlaces].value >= value) return;
  for (int place = 1; place <= kPlaces; ++place) {
    if (table.slots[place].value < value) {
      // Slot 51 takes what falls off place 50; its old content is lost.
      for (int slot = kOverflowSlot; slot > place; --slot)
        table.slots[slot] = table.slots[slot - 1];
      table.slots[place] = RankEntry{user, value};
      return;
    }
  }
}

namespace {

// dividend / divisor x 100, rounded half away from zero. A result beyond
// the signed 32-bit range is held at the nearest limit: a board can store
// a StatS or StatK large enough for that, and the conversion would
// otherwise be undefined.
std::int32_t RoundedRatio(double dividend, double divisor) {
  double rounded = RoundHalfAway(dividend / divisor * 100.0);
  if (rounded >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

void InsertRankedQuotient(RankTable& table, std::int32_t dividend, std::int32_t divisor,
                          std::uint32_t user) {
  InsertRanked(table, divisor <= 0 ? 0 : RoundedRatio(dividend, divisor), user);
}

void ComputeRatios() { ComputeRatios(bbsdata::CountersOf(bbsdata::Board().CurrentUser)); }

void ComputeRatios(const bbsdata::UserCounters& counters) {
  const double stat_c = counters.c;
  const double stat_u = counters.u;
  Tables().RatioT = stat_c != 0 ? RoundedRatio(counters.s, stat_c) : 0;
  Tables().RatioR = stat_c != 0 ? RoundedRatio(counters.p, stat_c) : 0;
  Tables().RatioA = stat_u != 0 ? RoundedRatio(counters.d, stat_u) : 0;
  Tables().RatioB = counters.j > 0 ? RoundedRatio(counters.k, counters.j) : 0;
}

}  // namespace stats
