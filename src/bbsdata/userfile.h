// The user file and the one user in memory.
#pragma once

#include <cstdint>

#include "bbsdata/board_state.h"
#include "bbsdata/fields.h"
#include "bbsdata/layout.h"

namespace bbsdata {

// The user in memory is Board().CurrentUser, its record index Board().UserIndex.

// Opens DataDir + "USERS.DAT" read-only; a failure stops the run.
void OpenUserFile();
// The number of whole records in the user file; a failure stops the run.
std::uint32_t UserRecordCount();
// Loads record index into CurrentUser unless index is at or beyond the end
// (then nothing changes). A negative index loads record 0.
void LoadUser(std::int32_t index);
// Number 0: ClearUser; else LoadUser(number - 1). Numbers are wider than 16
// bits so boards of more than 65,535 users work.
void LoadUserByNumber(std::uint32_t number);
// The empty user: every byte 0, Name and SecondName "<none>".
void ClearUser();
// Closes the user file if open (a failure is ignored); UserIndex becomes -1.
void CloseUserFile();

// The statistics pass reads the file once, front to back, each record in
// place: mapped in windows of a few MiB where the host can map the file,
// read in blocks of many records where it cannot. StartUserPass returns the
// record count (as UserRecordCount does); the pass visits exactly that many
// records, even if the file grows meanwhile.
std::uint32_t StartUserPass();
// Record index (below the count) of the pass, valid until the next call. A
// record the file no longer holds (cut short during the pass) stops the run
// with failure 100; a failed read stops it with its failure number.
UserView PassRecord(std::uint32_t index);
// The end of a complete pass: CurrentUser holds the last record and
// UserIndex its index (unchanged for an empty file). A file cut short
// under the last records stops the run with 100.
void EndUserPass();
// Lets go of what the pass holds, however it ended.
void AbandonUserPass();

}  // namespace bbsdata
