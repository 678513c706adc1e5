#include "bbsdata/userfile.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "bbsdata/baseline.h"
#include "bbsdata/board_state.h"
#include "bbsdata/fields.h"
#include "bbsdata/homedir.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/user_file_state.h"
#include "failure/failure.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace bbsdata {

namespace user_file {

text::ShortString FileName() { return DataDir(Board().SystemRecord) + "USERS.DAT"; }

std::string Origin() { return failure::DataDirOrigin(SystemFileName().view()); }

void Stop(std::uint8_t number, failure::Site site) {
  failure::StopOnFileFailure(number, site, FileName().view(), Origin());
}

void StopOnErrno(int error, platform::FileOperation operation, failure::Site site) {
  Stop(platform::FailureNumberFromErrno(error, operation), site);
}

}  // namespace user_file

void OpenUserFile() {
  // A second open without a close would leak the first handle; drop it.
  if (Board().UserFile.is_open) CloseUserFile();
  text::ShortString name = user_file::FileName();
  // Opened read-only: the program never writes the user file, and a
  // read-only USERS.DAT (or one another program holds) must still be read.
  platform::FileHandle handle = -1;
  const std::uint8_t opened = platform::DosOpenRead(name.view(), &handle);
  if (opened != 0) user_file::Stop(opened, user_file::kOpenSite);
  Board().UserFile.handle = handle;
  Board().UserFile.is_open = true;
  Board().UserFile.count_known = false;
  Board().UserIndex = 0;
}

std::uint32_t UserRecordCount() {
  if (!Board().UserFile.is_open) user_file::Stop(platform::kFileNotOpen, user_file::kSizeSite);
  platform::FileInfo info;
  int error = platform::Files().StatHandle(Board().UserFile.handle, &info);
  if (error != 0)
    user_file::StopOnErrno(error, platform::FileOperation::kSize, user_file::kSizeSite);
  std::uint64_t records = info.size / kUserRecordSize;
  Board().UserFile.known_count = records > std::numeric_limits<std::uint32_t>::max()
                                     ? std::numeric_limits<std::uint32_t>::max()
                                     : static_cast<std::uint32_t>(records);
  Board().UserFile.count_known = true;
  return Board().UserFile.known_count;
}

std::uint8_t TryLoadUser(std::int32_t index) {
  // The record count of the last size query is trusted only where it cannot
  // change an answer: an index at or beyond it, or a record that turns out
  // to be missing, asks the file afresh. The template codes load hundreds of
  // records, and a size query for each would double their system calls.
  const bool fresh = !Board().UserFile.count_known;
  std::uint32_t count = fresh ? UserRecordCount() : Board().UserFile.known_count;
  // The file may have grown since the count was taken.
  if (index >= 0 && static_cast<std::uint32_t>(index) >= count && !fresh) count = UserRecordCount();
  if (index >= 0 && static_cast<std::uint32_t>(index) >= count) return 0;
  const std::uint32_t record = index < 0 ? 0 : static_cast<std::uint32_t>(index);

  // Read aside: a read that fails or comes short leaves CurrentUser as it was.
  UserRecordBytes record_read;
  std::size_t got = 0;
  const int error =
      platform::Files().ReadAt(Board().UserFile.handle, std::uint64_t{kUserRecordSize} * record,
                               record_read.data(), record_read.size(), &got);
  if (error != 0) return platform::FailureNumberFromErrno(error, platform::FileOperation::kRead);
  if (got < kUserRecordSize) {
    // The record is not (or no longer) there. A file that has shrunk since
    // its size was taken gets the answer a fresh size query gives: past the
    // end nothing changes. Otherwise the record is cut short.
    if (index >= 0 && static_cast<std::uint32_t>(index) >= UserRecordCount()) return 0;
    return platform::kShortRecordRead;
  }
  Board().UserIndex = static_cast<std::int32_t>(record);
  Board().CurrentUser = record_read;
  ApplyBaseline(Board().CurrentUser, record);
  return 0;
}

void LoadUser(std::int32_t index) {
  if (const std::uint8_t failure = TryLoadUser(index))
    user_file::Stop(failure, user_file::kReadSite);
}

std::uint8_t TryLoadUserByNumber(std::uint32_t number) {
  if (number == 0) {
    ClearUser();
    return 0;
  }
  // A number whose index does not fit a signed 32-bit index lies beyond any
  // user file; it must not wrap round to a negative index (which loads 0).
  std::uint32_t index = number - 1;
  if (index > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return 0;
  return TryLoadUser(static_cast<std::int32_t>(index));
}

void LoadUserByNumber(std::uint32_t number) {
  if (const std::uint8_t failure = TryLoadUserByNumber(number))
    user_file::Stop(failure, user_file::kReadSite);
}

void ClearUser() {
  Board().CurrentUser.fill(0);
  WriteString(Board().CurrentUser.data(), Board().CurrentUser.size(), user_offset::kName, "<none>");
  WriteString(Board().CurrentUser.data(), Board().CurrentUser.size(), user_offset::kSecondName,
              "<none>");
}

void CloseUserFile() {
  AbandonUserPass();
  if (Board().UserFile.is_open) {
    // The run is ending; a failed close has nothing left to protect.
    (void)platform::Files().Close(Board().UserFile.handle);
    Board().UserFile.is_open = false;
    Board().UserFile.handle = -1;
  }
  Board().UserFile.count_known = false;
  Board().UserIndex = -1;
}

}  // namespace bbsdata
