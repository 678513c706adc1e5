// A fresh run state for tests below the driver, which resets its own
// (driver::ResetRun) the same way: the board files', the conditions', the
// statistics' and the closing lines' parts.
#pragma once

#include "acs/condition_state.h"
#include "bbsdata/board_state.h"
#include "bbsdata/userfile.h"
#include "failure/failure.h"
#include "stats/rank.h"

namespace testsupport {

// The board files' part alone, for the rooms below the conditions.
inline void FreshBoardState() {
  bbsdata::AbandonUserPass();
  bbsdata::Board() = bbsdata::BoardState{};
}

inline void FreshRunState() {
  FreshBoardState();
  acs::Conditions() = acs::ConditionState{};
  stats::Tables() = stats::TableState{};
  failure::Closing() = failure::ClosingState{};
}

}  // namespace testsupport
