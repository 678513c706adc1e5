#include "acs/conference_file.h"

#include <cstddef>

#include "bbsdata/fields.h"
#include "bbsdata/homedir.h"
#include "bbsdata/sysfile.h"
#include "failure/failure.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace acs {
namespace {

constexpr failure::Site kOpenConferenceFileSite{failure::Subsystem::kAccessConditions, 0x0101};
constexpr failure::Site kReadConferenceRecordSite{failure::Subsystem::kAccessConditions, 0x0102};
constexpr failure::Site kCloseConferenceFileSite{failure::Subsystem::kAccessConditions, 0x0103};

enum class Answer { kNotAsked, kNoFile, kRecord };
Answer conference_answer = Answer::kNotAsked;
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

// One record from the current position; a short file is failure 100.
void ReadRecordOrStop(platform::FileHandle handle, bbsdata::ConferenceRecordBytes* record,
                      const text::ShortString& name) {
  std::size_t total = 0;
  while (total < record->size()) {
    std::size_t got = 0;
    int error =
        platform::Files().Read(handle, record->data() + total, record->size() - total, &got);
    if (error != 0) {
      failure::StopOnFileFailure(
          platform::FailureNumberFromErrno(error, platform::FileOperation::kRead),
          kReadConferenceRecordSite, name.view());
    }
    if (got == 0) break;
    total += got;
  }
  if (total < record->size()) {
    failure::StopOnFileFailure(platform::kShortRecordRead, kReadConferenceRecordSite, name.view());
  }
}

}  // namespace

const CompiledConferences* CompiledConferencesOfRun() {
  if (conference_answer == Answer::kNotAsked) {
    const text::ShortString name = bbsdata::DataDir(bbsdata::SystemRecord) + "CONFRENC.DAT";
    if (!bbsdata::FileExists(name)) {
      conference_answer = Answer::kNoFile;
    } else {
      platform::FileHandle handle = -1;
      failure::CheckFailure(platform::DosOpenRead(name.view(), &handle), kOpenConferenceFileSite,
                            name.view());
      bbsdata::ConferenceRecordBytes& record = conference_record;
      ReadRecordOrStop(handle, &record, name);
      int error = platform::Files().Close(handle);
      if (error != 0) {
        failure::StopOnFileFailure(
            platform::FailureNumberFromErrno(error, platform::FileOperation::kClose),
            kCloseConferenceFileSite, name.view());
      }
      for (std::size_t entry = 0; entry < conference_entries.size(); ++entry) {
        const std::uint8_t letter = static_cast<std::uint8_t>('@' + entry);
        CompileAcs(bbsdata::EntryAcs(record, letter), &conference_entries[entry]);
      }
      ComputeReach();
      // Kept only once the whole read succeeded.
      conference_answer = Answer::kRecord;
    }
  }
  return conference_answer == Answer::kRecord ? &conference_entries : nullptr;
}

const ConferenceReach* ConferenceReachOfRun() {
  return CompiledConferencesOfRun() != nullptr ? &conference_reach : nullptr;
}

const bbsdata::ConferenceRecordBytes* ConferenceRecordOfRun() {
  return CompiledConferencesOfRun() != nullptr ? &conference_record : nullptr;
}

void ForgetConferenceRecord() { conference_answer = Answer::kNotAsked; }

}  // namespace acs
