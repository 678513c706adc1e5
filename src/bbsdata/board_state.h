// The board files' part of the run state, held by the run (driver::RunState).
// A fresh run assigns a fresh one: handles are dropped, not closed (the host
// they came from may be gone); only the pass's mapped window is let go first
// (AbandonUserPass).
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <memory>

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

// The statistics pass under way (user_pass.cc).
struct UserPassState {
  bool active = false;
  std::uint32_t count = 0;  // records visited, fixed when the pass starts
  bool mapping = true;      // until a window cannot be mapped
  // The records [first, first + records) are at bytes, as mapped or read.
  const std::uint8_t* bytes = nullptr;
  std::uint32_t first = 0;
  std::uint32_t records = 0;
  bool mapped = false;  // bytes is a live window
  // The window as mapped, from a multiple of the window size of the file.
  const std::uint8_t* map_start = nullptr;
  std::size_t map_length = 0;
  // Not 0 once the window may have lost a page (MapIntact then says).
  const volatile std::sig_atomic_t* suspect = nullptr;
  // Where the file cannot be mapped, the block read; made at the first read.
  std::unique_ptr<std::uint8_t[]> block;
};

// OLDFILE of --since (baseline.cc).
struct BaselineState {
  // --since in force: OLDFILE open and its size taken.
  bool active = false;
  text::ShortString name;
  platform::FileHandle handle = -1;
  bool open = false;
  std::uint32_t count = 0;
  std::int64_t seconds = 0;
  // Records [first, first + records) of OLDFILE are in block, as last read.
  std::uint32_t first = 0;
  std::uint32_t records = 0;
  // Made at the first read.
  std::unique_ptr<std::uint8_t[]> block;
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
  // Their read blocks (about 128 KiB each) are on the heap, made at the
  // first read: a fresh BoardState is then 11 KiB to build and assign, not
  // 268 KiB, and a run that maps USERS.DAT without --since makes neither.
  UserPassState Pass;
  BaselineState Baseline;
};

// The run's part, as handed over by UseBoardState; the run hands it over
// before anything else, as the host's seams are set before it starts.
BoardState& Board();
void UseBoardState(BoardState& state);

}  // namespace bbsdata
