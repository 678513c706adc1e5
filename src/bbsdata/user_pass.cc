// The statistics pass's read of the user file: front to back, each record
// once, read in place where the host can map the file.
// Mapped: only that puts the pass under the cost of reading the file (a run's speed rests on it).
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>

#include "bbsdata/baseline.h"
#include "bbsdata/fields.h"
#include "bbsdata/user_file_state.h"
#include "bbsdata/userfile.h"
#include "platform/host.h"

namespace bbsdata {
namespace {

// Windows of about 4 MiB: small enough that the mapped pages held stay
// within a few MiB whatever the size of the board (peak about 5.6 MiB), and
// about 8% faster a pass than windows of 1 MiB, whose map and unmap calls
// and their page-table work are four times as many. Each starts at a
// multiple of 2 MiB of the file: the page cache holds a file read in sequence
// in 2 MiB pieces, and only a mapping aligned with them takes each whole
// (page faults of a pass of 65,535 users 815 -> 162; the pass alone took
// 0.76 of its time at 65,535 users and 0.53 at 500,000, paired).
constexpr std::uint64_t kWindowBytes = 4u << 20;
using user_file::kBlockBytes;
using user_file::kBlockRecords;

[[noreturn]] void RecordGone() {
  user_file::Stop(platform::kShortRecordRead, user_file::kReadSite);
}

// The current size of the file, in bytes.
std::uint64_t FileBytes() {
  platform::FileInfo info;
  const int error = platform::Files().StatHandle(Board().UserFile.handle, &info);
  if (error != 0)
    user_file::StopOnErrno(error, platform::FileOperation::kSize, user_file::kSizeSite);
  return info.size;
}

// Lets the window go. With check, a window whose records the file no longer
// holds whole stops the run as a read of the first missing record would:
// the file was cut short during the pass.
void ReleaseWindow(bool check) {
  UserPassState& pass = Board().Pass;
  if (!pass.mapped) return;
  const std::uint64_t end = std::uint64_t{kUserRecordSize} * (pass.first + pass.records);
  platform::Files().Unmap(pass.map_start, pass.map_length);
  pass.mapped = false;
  pass.records = 0;
  if (check && FileBytes() < end) RecordGone();
}

// A mapped record whose pages the file lost: cut short under the mapping,
// or the disk failed to deliver them (a read fault, as a read would say).
void CheckMappedRecord(const std::uint8_t* record, std::uint32_t index) {
  if (platform::Files().MapIntact(record, kUserRecordSize)) return;
  if (FileBytes() < std::uint64_t{kUserRecordSize} * (index + 1)) RecordGone();
  user_file::StopOnErrno(EIO, platform::FileOperation::kRead, user_file::kReadSite);
}

// Maps the window that holds the start of record index: the records that
// start within it, the last of them mapped whole across its end, so that
// no record is ever split between two mappings.
bool MapWindow(std::uint32_t index) {
  UserPassState& pass = Board().Pass;
  const std::uint64_t base = std::uint64_t{kUserRecordSize} * index / kWindowBytes * kWindowBytes;
  const auto first = static_cast<std::uint32_t>((base + kUserRecordSize - 1) / kUserRecordSize);
  const auto after = static_cast<std::uint32_t>(std::min<std::uint64_t>(
      pass.count, (base + kWindowBytes + kUserRecordSize - 1) / kUserRecordSize));
  const std::uint64_t end = std::uint64_t{kUserRecordSize} * after;
  // Records already gone need no mapping to be missed.
  if (FileBytes() < end) RecordGone();
  const std::uint8_t* bytes = nullptr;
  const volatile std::sig_atomic_t* suspect = nullptr;
  if (platform::Files().MapRead(Board().UserFile.handle, base, static_cast<std::size_t>(end - base),
                                &bytes, &suspect) != 0) {
    return false;
  }
  pass.suspect = suspect;
  pass.map_start = bytes;
  pass.map_length = static_cast<std::size_t>(end - base);
  pass.bytes = bytes + (std::uint64_t{kUserRecordSize} * first - base);
  pass.first = first;
  pass.records = after - first;
  pass.mapped = true;
  return true;
}

void ReadBlock(std::uint32_t first) {
  UserPassState& pass = Board().Pass;
  // Not zeroed: a read fills what is used of it.
  if (pass.block == nullptr)
    pass.block = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockBytes);
  std::uint8_t* const block = pass.block.get();
  const std::uint32_t wanted = std::min(kBlockRecords, pass.count - first);
  std::size_t got = 0;
  platform::FileSystem& files = platform::Files();
  const std::uint64_t offset = std::uint64_t{kUserRecordSize} * first;
  int error = files.ReadAt(Board().UserFile.handle, offset, block,
                           std::size_t{wanted} * kUserRecordSize, &got);
  if (error != 0) {
    // A block that cannot be read as a whole is read record by record, so
    // that a failure stops the run at the very record whose read fails,
    // with the records before it visited, as without read-ahead.
    error = files.ReadAt(Board().UserFile.handle, offset, block, kUserRecordSize, &got);
    if (error != 0) {
      user_file::StopOnErrno(error, platform::FileOperation::kRead, user_file::kReadSite);
    }
  }
  if (got < kUserRecordSize) RecordGone();
  pass.bytes = block;
  pass.first = first;
  pass.records = static_cast<std::uint32_t>(got / kUserRecordSize);
}

}  // namespace

std::uint32_t StartUserPass() {
  AbandonUserPass();
  UserPassState& pass = Board().Pass;
  pass.count = UserRecordCount();
  pass.active = true;
  pass.mapping = true;
  return pass.count;
}

UserView PassRecordOutOfLine(std::uint32_t index) {
  UserPassState& pass = Board().Pass;
  if (index - pass.first >= pass.records || pass.records == 0) {
    ReleaseWindow(/*check=*/true);
    if (!pass.mapping || !MapWindow(index)) {
      pass.mapping = false;
      ReadBlock(index);
    }
  }
  const std::uint8_t* record = pass.bytes + std::size_t{index - pass.first} * kUserRecordSize;
  if (pass.mapped) {
    if (*pass.suspect != 0) CheckMappedRecord(record, index);
    if (index - pass.first + kPassPrefetchAhead < pass.records) {
      const std::uint8_t* ahead = record + kPassPrefetchAhead * kUserRecordSize;
      __builtin_prefetch(ahead + user_offset::kFlagSet);
      __builtin_prefetch(ahead + user_offset::kStatS);
      __builtin_prefetch(ahead + user_offset::kValueK);
    }
  }
  return UserView(record);
}

void EndUserPass() {
  UserPassState& pass = Board().Pass;
  if (!pass.active) return;
  if (pass.count > 0) {
    const UserView last = PassRecord(pass.count - 1);
    std::memcpy(Board().CurrentUser.data(), last.bytes(), kUserRecordSize);
    Board().UserIndex = static_cast<std::int32_t>(pass.count - 1);
    ApplyBaseline(Board().CurrentUser, pass.count - 1);
  }
  ReleaseWindow(/*check=*/true);
  pass = UserPassState{};
}

void AbandonUserPass() {
  ReleaseWindow(/*check=*/false);
  Board().Pass = UserPassState{};
}

}  // namespace bbsdata
