// A fresh run state for tests below the driver, which resets its own
// (driver::ResetRun): the conditions' and board files' parts, and the
// statistics'.
#pragma once

#include "acs/conference_file.h"
#include "stats/rank.h"

namespace testsupport {

inline void FreshRunState() {
  acs::ResetRunState();
  stats::Tables() = stats::TableState{};
}

}  // namespace testsupport
