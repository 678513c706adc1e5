#include "bbsdata/userfile.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "bbsdata/fields.h"
#include "bbsdata/sysfile.h"
#include "failure/failure.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace bbsdata {

UserRecordBytes CurrentUser{};
std::int32_t UserIndex = 0;

namespace {

constexpr failure::Site kOpenUserFileSite{failure::Subsystem::kBoardFiles, 0x0201};
constexpr failure::Site kSizeUserFileSite{failure::Subsystem::kBoardFiles, 0x0202};
constexpr failure::Site kReadUserRecordSite{failure::Subsystem::kBoardFiles, 0x0203};

// USERS.DAT while it is open; closed at start.
bool UserFileOpen = false;
platform::FileHandle UserFile = -1;

// The record count of the last size query. The statistics pass and the
// template codes load tens of thousands of records, and asking the size for
// each would double the system calls of a run. The count is trusted only
// where it cannot change an answer: an index at or beyond it, or a record
// that turns out to be missing, asks the file afresh (see LoadUser).
bool CountKnown = false;
std::uint32_t KnownCount = 0;

// Records as read from the file. During the statistics pass it holds a
// block of whole records read ahead in one call: 84 records are about
// 128 KiB, the read size of cat, which measured as fast as any (20 and 40
// records were no faster). Outside the pass it holds the one record just
// read.
constexpr std::size_t kBlockRecords = 84;
std::array<std::uint8_t, kBlockRecords * kUserRecordSize> Block;
bool InPass = false;
// GCC expands a copy of a constant 1,567 bytes into "rep movsq", which
// measured twice as slow as the C library's vector copy of a record that is
// in the cache, and the pass copies the whole file this way. A size the
// compiler cannot see leaves the copy to the library.
volatile std::size_t RecordCopySize = kUserRecordSize;
std::uint32_t BlockFirst = 0;    // record index of Block's first record
std::uint32_t BlockRecords = 0;  // whole records in Block that the pass may use

text::ShortString UserFileName() { return DataDir(SystemRecord) + "USERS.DAT"; }

[[noreturn]] void StopOnErrno(int error, platform::FileOperation operation, failure::Site site) {
  failure::StopOnFileFailure(platform::FailureNumberFromErrno(error, operation), site,
                             UserFileName().view());
}

}  // namespace

void OpenUserFile() {
  // A second open without a close would leak the first handle; drop it.
  if (UserFileOpen) CloseUserFile();
  text::ShortString name = UserFileName();
  // Opened read-only: the program never writes the user file, and a
  // read-only USERS.DAT (or one another program holds) must still be read.
  platform::FileHandle handle = -1;
  failure::CheckFailure(platform::DosOpenRead(name.view(), &handle), kOpenUserFileSite,
                        name.view());
  UserFile = handle;
  UserFileOpen = true;
  UserIndex = 0;
  CountKnown = false;
  InPass = false;
  BlockRecords = 0;
}

std::uint32_t UserRecordCount() {
  if (!UserFileOpen)
    failure::StopOnFileFailure(platform::kFileNotOpen, kSizeUserFileSite, UserFileName().view());
  platform::FileInfo info;
  int error = platform::Files().StatHandle(UserFile, &info);
  if (error != 0) StopOnErrno(error, platform::FileOperation::kSize, kSizeUserFileSite);
  std::uint64_t records = info.size / kUserRecordSize;
  KnownCount = records > std::numeric_limits<std::uint32_t>::max()
                   ? std::numeric_limits<std::uint32_t>::max()
                   : static_cast<std::uint32_t>(records);
  CountKnown = true;
  return KnownCount;
}

namespace {

// Reads up to `records` whole records from `first` on into Block. Returns
// the number of whole records read, or -1 with *error set.
std::int64_t ReadRecords(std::uint32_t first, std::size_t records, int* error) {
  std::size_t got = 0;
  std::uint64_t offset = std::uint64_t{kUserRecordSize} * first;
  *error =
      platform::Files().ReadAt(UserFile, offset, Block.data(), records * kUserRecordSize, &got);
  if (*error != 0) return -1;
  return static_cast<std::int64_t>(got / kUserRecordSize);
}

// The bytes of record `record` as the file holds them, or nullptr when the
// file ends before the record does. A failed read stops the run.
const std::uint8_t* RecordBytes(std::uint32_t record) {
  int error = 0;
  if (InPass) {
    if (record - BlockFirst < BlockRecords)
      return Block.data() + (record - BlockFirst) * kUserRecordSize;
    std::int64_t records = ReadRecords(record, kBlockRecords, &error);
    if (records >= 0) {
      BlockFirst = record;
      BlockRecords = static_cast<std::uint32_t>(records);
      return records > 0 ? Block.data() : nullptr;
    }
    // A block that cannot be read as a whole is read record by record, so
    // that a failure stops the run at the very record whose read fails,
    // with the records before it visited, as without read-ahead.
    BlockRecords = 0;
  }
  std::int64_t records = ReadRecords(record, 1, &error);
  if (records < 0) StopOnErrno(error, platform::FileOperation::kRead, kReadUserRecordSite);
  return records > 0 ? Block.data() : nullptr;
}

}  // namespace

void LoadUser(std::int32_t index) {
  const bool fresh = !CountKnown;
  std::uint32_t count = fresh ? UserRecordCount() : KnownCount;
  // The file may have grown since the count was taken.
  if (index >= 0 && static_cast<std::uint32_t>(index) >= count && !fresh) count = UserRecordCount();
  if (index >= 0 && static_cast<std::uint32_t>(index) >= count) return;
  const std::uint32_t record = index < 0 ? 0 : static_cast<std::uint32_t>(index);

  const std::uint8_t* bytes = RecordBytes(record);
  if (bytes == nullptr) {
    // The record is not (or no longer) there. A file that has shrunk since
    // its size was taken gets the answer a fresh size query gives: past the
    // end nothing changes. Otherwise the record is cut short.
    if (index >= 0 && static_cast<std::uint32_t>(index) >= UserRecordCount()) return;
    failure::StopOnFileFailure(platform::kShortRecordRead, kReadUserRecordSite,
                               UserFileName().view());
  }
  UserIndex = static_cast<std::int32_t>(record);
  std::memcpy(CurrentUser.data(), bytes, RecordCopySize);
}

std::uint32_t StartUserPass() {
  std::uint32_t count = UserRecordCount();
  InPass = true;
  BlockRecords = 0;
  return count;
}

void EndUserPass() {
  InPass = false;
  BlockRecords = 0;
}

void LoadUserByNumber(std::uint32_t number) {
  if (number == 0) {
    ClearUser();
    return;
  }
  // A number whose index does not fit a signed 32-bit index lies beyond any
  // user file; it must not wrap round to a negative index (which loads 0).
  std::uint32_t index = number - 1;
  if (index > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return;
  LoadUser(static_cast<std::int32_t>(index));
}

void ClearUser() {
  CurrentUser.fill(0);
  WriteString(CurrentUser.data(), CurrentUser.size(), user_offset::kName, "<none>");
  WriteString(CurrentUser.data(), CurrentUser.size(), user_offset::kSecondName, "<none>");
}

void CloseUserFile() {
  if (UserFileOpen) {
    // The run is ending; a failed close has nothing left to protect.
    (void)platform::Files().Close(UserFile);
    UserFileOpen = false;
    UserFile = -1;
  }
  CountKnown = false;
  InPass = false;
  BlockRecords = 0;
  UserIndex = -1;
}

}  // namespace bbsdata
