// The conditions' part of the run state: the run's conference answer and
// the evaluation under way.
#pragma once

#include <array>
#include <cstdint>

#include "acs/compile.h"
#include "bbsdata/layout.h"

namespace acs {

// By entry: "@" is 0, "Z" is 26.
using CompiledConferences = std::array<CompiledAcs, bbsdata::kConferenceEntries>;
// By entry: the conferences ("@" is bit 0) its evaluation can come to,
// through any number of others.
using ConferenceReach = std::array<std::uint32_t, bbsdata::kConferenceEntries>;

// What this run has read of CONFRENC.DAT so far: nothing (no conference
// condition came to be evaluated), that there is none, its record, or a
// read that stopped the run (the next request reads afresh).
enum class ConferencesRead { kNotAsked, kNoFile, kRecord, kFailed };

// An answer depends only on which of the conferences its entry can reach
// are in progress, so that set keys it exactly; on a board without cycles
// the set is always empty and each entry is evaluated once per evaluation.
struct KeptAnswer {
  std::uint32_t evaluation = 0;  // kept within this evaluation only
  std::uint32_t key = 0;         // in-progress conferences it could reach
  bool answer = false;
};

struct ConditionState {
  // The conference answer, its record and the entries compiled from it,
  // with what each can reach (kept only once the whole read succeeded).
  ConferencesRead conference_answer = ConferencesRead::kNotAsked;
  bbsdata::ConferenceRecordBytes conference_record{};
  CompiledConferences conference_entries{};
  // The entries ("@" is bit 0) with no text, not compiled into
  // conference_entries: each entry compiled is a page of its own to fault
  // in, 2 to 4 us on this kind of machine (compiling the entries of the
  // bench board, 2 of 27 written: 105 -> 12 us).
  std::uint32_t empty_entries = 0;
  ConferenceReach conference_reach{};
  // The in-progress conferences ("@" is bit 0) of the evaluation under way.
  std::uint32_t in_progress = 0;
  std::array<KeptAnswer, bbsdata::kConferenceEntries> kept_answers{};
  // Numbers the outermost evaluations, so that nothing kept outlives its own.
  std::uint32_t evaluation_number = 0;
  // Evaluations under way; the outermost one starts with nothing known.
  int evaluation_depth = 0;
};

// The run's part (driver::RunState), as handed over by UseConditionState; a
// fresh run assigns it a fresh ConditionState.
ConditionState& Conditions();
void UseConditionState(ConditionState& state);

}  // namespace acs
