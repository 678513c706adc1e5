// Reading the conference record of CONFRENC.DAT for the conference condition.
//
// Every C condition that is evaluated consults the file, and the inclusion
// condition is evaluated once per user, so a board of 65,535 users may ask
// for the record 65,535 times. The answer of a full read (the record, or
// that there is no such file) is kept together with a kernel change watch on
// the file and on every directory its name is looked up in; a later request
// takes the kept answer only while that watch has seen no change at all, and
// otherwise reads the file in full again (see conference_file.cc). A run
// gives the same results as one that reads the file afresh each time.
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

// Drops the kept answer and its watch, so that the next request reads the
// file in full.
void ForgetConferenceRecord();

}  // namespace acs
