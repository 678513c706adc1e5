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
// The same, but a record that cannot be read returns the failure number a
// run stops with there (CurrentUser unchanged) instead of stopping.
std::uint8_t TryLoadUser(std::int32_t index);
std::uint8_t TryLoadUserByNumber(std::uint32_t number);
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
// PassRecord in full: a new window or block, a block read, a window that
// may have lost a page.
UserView PassRecordOutOfLine(std::uint32_t index);

// The fields of the record a few ahead are asked for early: the pass reads
// only a few cache lines of each record, too far apart for the processor to
// guess (measured about 2 ms of 18 at 65,535 users).
constexpr std::uint32_t kPassPrefetchAhead = 6;

// Record index (below the count) of the pass, valid until the next call. A
// record the file no longer holds (cut short during the pass) stops the run
// with failure 100; a failed read stops it with its failure number. A
// record of the mapped window in hand is inline: out of line, the call and
// its register saves were 17 of its 38 instructions a record.
inline UserView PassRecord(std::uint32_t index) {
  const UserPassState& pass = Board().Pass;
  const std::uint32_t at = index - pass.first;
  if (at >= pass.records || !pass.mapped || *pass.suspect != 0) return PassRecordOutOfLine(index);
  const std::uint8_t* record = pass.bytes + std::size_t{at} * kUserRecordSize;
  if (at + kPassPrefetchAhead < pass.records) {
    const std::uint8_t* ahead = record + kPassPrefetchAhead * kUserRecordSize;
    __builtin_prefetch(ahead + user_offset::kFlagSet);
    __builtin_prefetch(ahead + user_offset::kStatS);
    __builtin_prefetch(ahead + user_offset::kValueK);
  }
  return UserView(record);
}
// The end of a complete pass: CurrentUser holds the last record and
// UserIndex its index (unchanged for an empty file). A file cut short
// under the last records stops the run with 100.
void EndUserPass();
// Lets go of what the pass holds, however it ended.
void AbandonUserPass();

}  // namespace bbsdata
