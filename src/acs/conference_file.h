// The 27 conference entries of DataDir + "CONFRENC.DAT", compiled once per
// run at its first conference condition: a run that needs none never opens
// the file, and a change during a run is seen by the next run.
#pragma once

#include "acs/compile.h"
#include "acs/condition_state.h"
#include "bbsdata/layout.h"

namespace acs {

// Whether this run has the file, read now if this is the first request;
// false when FileExists finds no such file. A failed open, read or close
// stops the run with its failure number; a file shorter than one record is
// failure 100. Read-only: the board's file is never opened for writing.
bool ConferenceFileOfRun();
// The entry of letter ("@" to "Z") as compiled, once ConferenceFileOfRun
// is true.
const CompiledAcs& CompiledEntry(std::uint8_t letter);
// The same request, answered with the record as read.
const bbsdata::ConferenceRecordBytes* ConferenceRecordOfRun();

// What this run has read of the file so far, without reading it.
ConferencesRead ConferencesReadSoFar();
// Whether the run has read its conference answer: the record, or that there
// is none.
bool ConferenceAnswerKnown();

}  // namespace acs
