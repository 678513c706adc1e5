#include "stats/build.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "acs/acs.h"
#include "acs/conference_file.h"
#include "bbsdata/baseline.h"
#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "bbsdata/userfile.h"
#include "console/console.h"
#include "console/help_screen.h"
#include "console/pipe_writer.h"
#include "stats/rank.h"
#include "stats/round_half_away.h"
#include "text/text.h"

namespace stats {

namespace {

constexpr std::uint8_t kProgressColumn = 22;
constexpr std::uint8_t kProgressRow = 7;
// The notice and contact lines fill the box from column 3 to column 79.
constexpr std::int16_t kBoxTextWidth = 77;

text::ShortString Repeated(std::uint8_t c, int count) {
  text::ShortString s;
  for (int i = 0; i < count; ++i) s.push_back(c);
  return s;
}

// Round((done / total) x 100), halves away from zero; never above 100.
std::int32_t PercentDone(std::uint32_t done, std::uint32_t total) {
  return static_cast<std::int32_t>(
      RoundHalfAway(static_cast<double>(done) / static_cast<double>(total) * 100.0));
}

// The first count of records done at which the percentage shown is at least
// percent, for a total of at least one record (total + 1 when none is). An
// exact integer estimate (round(100 d / total) >= p when 200 d >= (2p - 1)
// total), then set right against PercentDone itself, whose division may
// round the other way at an exact half.
std::uint32_t FirstDoneShowing(std::int32_t percent, std::uint32_t total) {
  const std::uint64_t wanted = std::uint64_t(2 * percent - 1) * total;
  std::uint64_t done = (wanted + 199) / 200;
  while (done > 1 && PercentDone(static_cast<std::uint32_t>(done - 1), total) >= percent) --done;
  while (done <= total && PercentDone(static_cast<std::uint32_t>(done), total) < percent) ++done;
  return static_cast<std::uint32_t>(done);
}

// Between two looks at the percentage, at most this many records (about
// 3 MiB of the file, under a millisecond): a keyboard break or a redraw is
// seen that soon.
constexpr std::uint32_t kRecordsBetweenLooks = 2048;

}  // namespace

void ShowBanner() {
  console::ClearScreen();
  // Each of the first five texts is exactly 80 visible cells, so the cursor
  // wraps to the next row by itself.
  console::WritePiped("|16|09" + Repeated(0xDC, 79) + "|01\xDC");
  console::WritePiped("|17|09\xB2 |15TNBUL v1.00 - Tarnovel Top Users Bulletin Generator" +
                      Repeated(' ', 26) + "|16|08\xDB");
  console::WritePiped("|17|09\xB1 |09" + text::PadRight(console::kNoticeLine, ' ', kBoxTextWidth) +
                      "|16|08\xDB");
  console::WritePiped("|17|09\xB0 |07" + text::PadRight(console::kContactLine, ' ', kBoxTextWidth) +
                      "|16|08\xDB");
  console::WritePiped("|16|01\xDF|08" + Repeated(0xDF, 79));
  console::WritePiped("\r\n");
  console::WritePiped("|07Building statistics |08[   |07%|08]");
}

PassCounts BuildStatistics(const text::ShortString& inclusion_acs) {
  ShowBanner();
  // 32-bit index and user numbers: a board of more than 65,535 users is
  // visited to its last record, each user ranked under its true number.
  // On the heap, as the inlined copy below: 14 KiB.
  const auto inclusion = std::make_unique<acs::CompiledAcs>();
  acs::CompileAcs(inclusion_acs, inclusion.get());
  // Once the run has read its conference answer (seen at the next look at
  // the percentage), the Cs that need no evaluation of their own are walked
  // inline, and the keyboard is looked at below (S20 ! FL & CA & (GF | S100)
  // at 65,535 users, paired: 10.0 -> 9.5 ms, as fast as the same condition
  // written out). The copy is on the heap: on the stack it made the pass
  // need 56 KiB of it (ulimit -s) where it needed 32.
  std::unique_ptr<acs::CompiledAcs> inlined;
  const acs::CompiledAcs* condition = nullptr;
  std::optional<acs::AnswerTable> table;
  const auto evaluate_by = [&](const acs::CompiledAcs* compiled) {
    condition = compiled;
    table.reset();
    if (compiled->table_tests != 0) table.emplace(*compiled);
  };
  evaluate_by(inclusion.get());
  bool may_inline = !inclusion->flat;
  const std::uint32_t count = bbsdata::StartUserPass();
  PassCounts counts;
  counts.records = count;
  // What the pass holds, let go however it ends.
  struct PassScope {
    ~PassScope() { bbsdata::AbandonUserPass(); }
  } pass_scope;
  std::int32_t shown_percent = -1;
  // The percentage and the keyboard are looked at only from this count of
  // records done on: when the number shown changes, and every
  // kRecordsBetweenLooks records: the pass alone at 500,000 users took 0.89
  // of the time of a division and a look at the keyboard per record, paired.
  std::uint32_t next_look = 1;
  std::array<RankTable, kTableCount>& tables = Tables().RankTables;
  for (std::uint32_t index = 0; index < count; ++index) {
    // The record is read in place: its fields are read where the file's
    // bytes are, and only the last record becomes CurrentUser.
    const bbsdata::UserView user = bbsdata::PassRecord(index);
    const std::uint32_t done = index + 1;
    if (done >= next_look) {
      const std::int32_t percent = PercentDone(done, count);
      if (percent != shown_percent) {
        shown_percent = percent;
        console::WritePipedAt(kProgressColumn, kProgressRow,
                              "|15" + text::PadLeft(text::IntToStr(percent), ' ', 3));
      } else {
        console::AfterConsoleWrite();
      }
      next_look = std::min(FirstDoneShowing(percent + 1, count), done + kRecordsBetweenLooks);
      if (may_inline && acs::ConferenceAnswerKnown()) {
        may_inline = false;
        auto copy = std::make_unique<acs::CompiledAcs>();
        if (acs::InlineConferences(*inclusion, copy.get())) {
          inlined = std::move(copy);
          evaluate_by(inlined.get());
        }
      }
    }
    const bool excluded = (bbsdata::StatusByte(user) & bbsdata::kStatusExcluded) != 0;
    const bool ranked =
        !excluded &&
        (table
             ? table->Answer(user)
             : acs::EvaluateAcs(*condition, acs::Subject{user, static_cast<std::int32_t>(index)}));
    counts.excluded += excluded;
    counts.ranked += ranked;
    // Nothing in between reads the ratios, so they are set only for the
    // last record, whose ratios the template codes start from; a ranked user's
    // three ratio tables compute theirs only when they may beat place 50.
    const bool last = index + 1 == count;
    if (!ranked && !last) continue;
    // The record's counters, or with --since the period's.
    const bbsdata::UserCounters counters = bbsdata::PeriodCounters(user, index);
    if (last) ComputeRatios(counters);
    if (!ranked) continue;
    // The nine tables in their fixed order, P C R D U K J A B.
    static_assert(kTableLetters[0] == 'P' && kTableLetters[1] == 'C' && kTableLetters[2] == 'R' &&
                  kTableLetters[3] == 'D' && kTableLetters[4] == 'U' && kTableLetters[5] == 'K' &&
                  kTableLetters[6] == 'J' && kTableLetters[7] == 'A' && kTableLetters[8] == 'B');
    const std::uint32_t number = index + 1;
    InsertRanked(tables[0], counters.p, number);
    InsertRanked(tables[1], counters.c, number);
    InsertRankedRatio(tables[2], counters.p, counters.c, number);
    InsertRanked(tables[3], counters.d, number);
    InsertRanked(tables[4], counters.u, number);
    InsertRanked(tables[5], counters.k, number);
    InsertRanked(tables[6], counters.j, number);
    InsertRankedRatio(tables[7], counters.d, counters.u, number);
    InsertRankedRatio(tables[8], counters.k, counters.j, number);
  }
  bbsdata::EndUserPass();
  return counts;
}

}  // namespace stats
