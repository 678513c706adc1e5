// The board files' part of the run state, and its reset.
#pragma once

#include <cstdint>

#include "bbsdata/layout.h"
#include "platform/file_system.h"
#include "text/short_string.h"

namespace bbsdata {

// USERS.DAT while it is open; closed at start.
struct UserFileState {
  bool is_open = false;
  platform::FileHandle handle = -1;
  // The record count of the last size query.
  bool count_known = false;
  std::uint32_t known_count = 0;
};

struct BoardState {
  // Read once from HomeDir + "TARNOVEL.DAT".
  SystemRecordBytes SystemRecord{};
  // The one user in memory, and its 0-based record index: 0 after
  // OpenUserFile, -1 after CloseUserFile.
  UserRecordBytes CurrentUser{};
  std::int32_t UserIndex = 0;
  // Directory of TARNOVEL.DAT, ending in a backslash once FindHomeDir has run.
  text::ShortString HomeDir;
  UserFileState UserFile;
};

// The run's; ResetRunState assigns it a fresh one.
BoardState& Board();

// Back to the start of a run: a fresh BoardState (the user file's handle
// dropped, not closed: the host it came from may be gone), no pass under way
// and no OLDFILE.
void ResetRunState();

}  // namespace bbsdata
