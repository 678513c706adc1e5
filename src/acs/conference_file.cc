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

ConferencesRead conference_answer = ConferencesRead::kNotAsked;
bbsdata::ConferenceRecordBytes conference_record{};
CompiledConferences conference_entries;
ConferenceReach conference_reach{};

// What each entry names, closed over every path through the others.
void ComputeReach() {
  for (std::size_t entry = 0; entry < conference_entries.size(); ++entry) {
    conference_reach[entry] = ConferencesNamedBy(conference_entries[entry]);
  }
  for (std::size_t via = 0; via < conference_reach.size(); ++via) {
    for (std::uint32_t& reach : conference_reach) {
      if ((reach >> via & 1) != 0) reach |= conference_reach[via];
    }
  }
}

}  // namespace

const CompiledConferences* CompiledConferencesOfRun() {
  if (conference_answer == ConferencesRead::kNotAsked) {
    const text::ShortString name = bbsdata::DataDir(bbsdata::Board().SystemRecord) + "CONFRENC.DAT";
    if (!bbsdata::FileExists(name)) {
      conference_answer = ConferencesRead::kNoFile;
    } else {
      failure::ReadFirstRecord(name.view(), conference_record, kConferenceFileSites);
      for (std::size_t entry = 0; entry < conference_entries.size(); ++entry) {
        const std::uint8_t letter = static_cast<std::uint8_t>('@' + entry);
        CompileAcs(bbsdata::EntryAcs(conference_record, letter), &conference_entries[entry]);
      }
      ComputeReach();
      // Kept only once the whole read succeeded.
      conference_answer = ConferencesRead::kRecord;
    }
  }
  return conference_answer == ConferencesRead::kRecord ? &conference_entries : nullptr;
}

const ConferenceReach* ConferenceReachOfRun() {
  return CompiledConferencesOfRun() != nullptr ? &conference_reach : nullptr;
}

const bbsdata::ConferenceRecordBytes* ConferenceRecordOfRun() {
  return CompiledConferencesOfRun() != nullptr ? &conference_record : nullptr;
}

ConferencesRead ConferencesReadSoFar() { return conference_answer; }

void ForgetConferenceRecord() { conference_answer = ConferencesRead::kNotAsked; }

}  // namespace acs
