// Reading the conference record of CONFRENC.DAT for the conference condition.
//
// Every C condition that is evaluated consults the file, and the inclusion
// condition is evaluated once per user, so a board of 65,535 users may ask
// for the record 65,535 times. The name resolution, open and read of the
// first request are kept; later requests reuse the record only after they
// have checked, right then, that nothing it depends on has changed (see
// conference_file.cc). A run gives the same results as one that reads the
// file afresh each time.
#pragma once

#include "bbsdata/layout.h"
#include "text/short_string.h"

namespace acs {

// Fills *record with the first 1674 bytes of the file of that DOS name and
// returns true; returns false, touching nothing, when FileExists finds no such
// file. A failed open, read or close stops the run with its failure number;
// a file shorter than one record is failure 100. Read-only: the board's file
// is never opened for writing.
bool ReadConferenceRecord(const text::ShortString& name, bbsdata::ConferenceRecordBytes* record);

// Drops the kept copy, so that the next request reads the file in full.
void ForgetConferenceRecord();

// The statistics pass asks for the record once per user. From
// StartConferencePass to EndConferencePass the answer to the first request
// (the record, or that there is no such file) is given to every later
// request for the same name without looking at the disk again: the pass
// ranks all users under one reading of CONFRENC.DAT, as it reads each user
// once, and a board of 65,535 users costs one read instead of 65,535 sets of
// checks.
void StartConferencePass();
void EndConferencePass();

}  // namespace acs
