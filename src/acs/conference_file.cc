#include "acs/conference_file.h"

#include <cstddef>

#include "bbsdata/fields.h"
#include "bbsdata/homedir.h"
#include "bbsdata/sysfile.h"
#include "failure/record_file.h"

namespace acs {
namespace {

constexpr failure::RecordSites kConferenceFileSites{
    {failure::Subsystem::kAccessConditions, 0x0101},
    {failure::Subsystem::kAccessConditions, 0x0102},
    {failure::Subsystem::kAccessConditions, 0x0103}};

ConditionState* conditions = nullptr;

// What each entry names, closed over every path through the others.
void ComputeReach(ConditionState& state) {
  for (std::size_t entry = 0; entry < state.conference_entries.size(); ++entry) {
    state.conference_reach[entry] =
        ConferencesNamedBy(CompiledEntry(static_cast<std::uint8_t>('@' + entry)));
  }
  for (std::size_t via = 0; via < state.conference_reach.size(); ++via) {
    for (std::uint32_t& reach : state.conference_reach) {
      if ((reach >> via & 1) != 0) reach |= state.conference_reach[via];
    }
  }
}

}  // namespace

ConditionState& Conditions() { return *conditions; }

void UseConditionState(ConditionState& state) { conditions = &state; }

namespace {

// The first request of the run, out of line: inlined, it left every later
// request (one per conference evaluated) a call of its own.
[[gnu::noinline]] void ReadConferences(ConditionState& state) {
  // Until the read is through: a failure stops the run from inside it.
  state.conference_answer = ConferencesRead::kFailed;
  const text::ShortString name = bbsdata::DataDir(bbsdata::Board().SystemRecord) + "CONFRENC.DAT";
  if (!bbsdata::FileExists(name)) {
    state.conference_answer = ConferencesRead::kNoFile;
    return;
  }
  failure::ReadFirstRecord(name.view(), state.conference_record, kConferenceFileSites,
                           failure::DataDirOrigin(bbsdata::SystemFileName().view()));
  state.empty_entries = 0;
  for (std::size_t entry = 0; entry < state.conference_entries.size(); ++entry) {
    const text::ShortString acs =
        bbsdata::EntryAcs(state.conference_record, static_cast<std::uint8_t>('@' + entry));
    if (acs.empty()) {
      state.empty_entries |= std::uint32_t{1} << entry;
    } else {
      CompileAcs(acs, &state.conference_entries[entry]);
    }
  }
  ComputeReach(state);
  // Kept only once the whole read succeeded.
  state.conference_answer = ConferencesRead::kRecord;
}

}  // namespace

bool ConferenceFileOfRun() {
  ConditionState& state = Conditions();
  if (state.conference_answer == ConferencesRead::kNotAsked ||
      state.conference_answer == ConferencesRead::kFailed) {
    ReadConferences(state);
  }
  return state.conference_answer == ConferencesRead::kRecord;
}

const CompiledAcs& CompiledEntry(std::uint8_t letter) {
  const std::size_t entry = static_cast<std::size_t>(letter - '@');
  const ConditionState& state = Conditions();
  if ((state.empty_entries >> entry & 1) == 0) return state.conference_entries[entry];
  // The one condition every entry without text compiles to.
  static const CompiledAcs* const empty = [] {
    static CompiledAcs compiled;
    CompileAcs("", &compiled);
    return &compiled;
  }();
  return *empty;
}

const bbsdata::ConferenceRecordBytes* ConferenceRecordOfRun() {
  return ConferenceFileOfRun() ? &Conditions().conference_record : nullptr;
}

ConferencesRead ConferencesReadSoFar() { return Conditions().conference_answer; }

bool ConferenceAnswerKnown() {
  const ConferencesRead read = ConferencesReadSoFar();
  return read == ConferencesRead::kNoFile || read == ConferencesRead::kRecord;
}

}  // namespace acs
