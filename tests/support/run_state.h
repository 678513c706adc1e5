// A fresh run state for tests below the driver, which resets its own
// (driver::ResetRun): the board files', the conditions' and the
// statistics' parts.
#pragma once

#include "acs/condition_state.h"
#include "bbsdata/board_state.h"
#include "stats/rank.h"

namespace testsupport {

inline void FreshRunState() {
  bbsdata::ResetRunState();
  acs::Conditions() = acs::ConditionState{};
  stats::Tables() = stats::TableState{};
}

}  // namespace testsupport
