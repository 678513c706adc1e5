// A fresh run state for tests below the driver: the rooms' parts that
// driver::RunState holds and hands out, held and handed out the same way.
// Each function hands out only the parts of the rooms its tests link.
#pragma once

#include "acs/condition_state.h"
#include "bbsdata/board_state.h"
#include "bbsdata/userfile.h"
#include "failure/failure.h"
#include "stats/rank.h"

namespace testsupport {

struct RoomStates {
  bbsdata::BoardState board;
  acs::ConditionState conditions;
  stats::TableState tables;
  failure::ClosingState closing;
};

inline RoomStates& TestRoomStates() {
  static RoomStates states;
  return states;
}

// The closing lines' part, for the failure room's tests.
inline void FreshClosingState() {
  failure::UseClosingState(TestRoomStates().closing);
  TestRoomStates().closing = failure::ClosingState{};
}

// That and the board files' part, for the rooms below the conditions.
inline void FreshBoardState() {
  FreshClosingState();
  bbsdata::UseBoardState(TestRoomStates().board);
  bbsdata::AbandonUserPass();
  TestRoomStates().board = bbsdata::BoardState{};
}

// Those and the conditions' part, for the conditions' tests.
inline void FreshConditionState() {
  FreshBoardState();
  acs::UseConditionState(TestRoomStates().conditions);
  TestRoomStates().conditions = acs::ConditionState{};
}

inline void FreshRunState() {
  FreshConditionState();
  stats::UseTableState(TestRoomStates().tables);
  TestRoomStates().tables = stats::TableState{};
}

// Drops the conference answer of this run, as the next run starts without
// one: its next conference condition reads CONFRENC.DAT afresh.
inline void ForgetConferenceRecord() {
  acs::Conditions().conference_answer = acs::ConferencesRead::kNotAsked;
}

}  // namespace testsupport
