// The user file and the one user in memory.
#pragma once

#include <cstdint>

#include "bbsdata/layout.h"

namespace bbsdata {

extern UserRecordBytes CurrentUser;
// 0-based record index of the user last loaded; 0 after OpenUserFile, -1
// after CloseUserFile.
extern std::int32_t UserIndex;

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

// The statistics pass reads the file once, front to back. From
// StartUserPass (which returns the record count, as UserRecordCount does) to
// EndUserPass, LoadUser takes its records from blocks of many records read
// ahead in one call, instead of one read per record. A record is then as it
// was when its block was read; what LoadUser does is otherwise the same.
std::uint32_t StartUserPass();
void EndUserPass();

}  // namespace bbsdata
