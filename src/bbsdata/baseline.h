// The period a run ranks with --since OLDFILE: OLDFILE is an earlier copy of
// USERS.DAT, and each user's counters count only what grew since it.
//
// A record's baseline is the record of the same number in OLDFILE when that
// holds the same Name (byte for byte, as stored); otherwise (a new user, a
// slot given to someone else, OLDFILE shorter) it is zero. Each counter is
// the current value less the baseline's, or the current value where it is
// below the baseline's (the counter was reset). Everything else of a user
// is the current record's. Without --since the counters are the record's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/board_state.h"
#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "text/short_string.h"

namespace bbsdata {

// The seven counters the tables rank and the templates show.
struct UserCounters {
  std::uint16_t p = 0, c = 0, d = 0, u = 0;
  std::int32_t k = 0, j = 0, s = 0;
};

inline UserCounters CountersOf(UserView u) {
  return UserCounters{StatP(u), StatC(u), StatD(u), StatU(u), StatK(u), StatJ(u), StatS(u)};
}

// Opens OLDFILE read-only for the run and takes its number of whole records
// (a partial last record is no record). A failure stops the run as one of
// USERS.DAT would, with the same number, its message naming OLDFILE.
void OpenBaseline(std::string_view dos_name);
namespace baseline_detail {
UserCounters Period(UserView user, std::uint32_t index);
}  // namespace baseline_detail
// Whether --since is in force.
inline bool BaselineActive() { return Board().Baseline.active; }
// OLDFILE as named on the command line, and its record count at the open.
const text::ShortString& BaselineName();
std::uint32_t BaselineRecordCount();
// Its modification time, when the period began, as "2026-12-18T04:30:00Z"
// (UTC, ISO 8601).
std::string BaselineTime();

// The counters of record index of USERS.DAT (user) as this run counts them.
// OLDFILE is read in blocks of many records when the records come in order
// (the statistics pass), one record at a time otherwise (the template codes).
inline UserCounters PeriodCounters(UserView user, std::uint32_t index) {
  // Inline: the pass asks for every ranked user, and without --since a call
  // would cost more than the reads.
  if (!BaselineActive()) return CountersOf(user);
  return baseline_detail::Period(user, index);
}
// Puts the period's counters into a record just loaded as record index
// (CurrentUser), so every template code shows them; nothing without --since.
void ApplyBaseline(UserRecordBytes& record, std::uint32_t index);

// Closes OLDFILE (a failure is ignored) and ends --since.
void CloseBaseline();

}  // namespace bbsdata
