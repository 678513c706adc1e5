// The statistics pass and its progress display.
#pragma once

#include "text/short_string.h"

namespace stats {

// Clears the screen and draws the five-row banner box and the progress line
// "Building statistics [   %]" in row 7.
void ShowBanner();

// What the pass saw: records visited, users ranked, users left out by the
// excluded status (the rest did not meet the condition).
struct PassCounts {
  std::uint32_t records = 0;
  std::uint32_t ranked = 0;
  std::uint32_t excluded = 0;
};

// The one pass over the open user file: shows the banner, then for every
// record in file order reads it in place, shows the percentage in columns
// 22-24 of row 7 and, unless its status excludes it or it fails
// inclusion_acs (RunConfig line 1, compiled once), inserts it into all nine
// tables (with --since, the period's counters: baseline.h). Afterwards
// CurrentUser holds the last record, with its ratios.
// The condition is passed in because it belongs to the run driver, a
// higher layer than this one.
PassCounts BuildStatistics(const text::ShortString& inclusion_acs);

}  // namespace stats
