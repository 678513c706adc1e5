#include "bbsdata/userfile.h"

#include <cstdint>
#include <limits>

#include "bbsdata/fields.h"
#include "bbsdata/sysfile.h"
#include "driver/failure.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace bbsdata {

UserRecordBytes CurrentUser{};
std::int32_t UserIndex = 0;

namespace {

constexpr driver::FailureSite kOpenUserFileSite{2, 0x0201};
constexpr driver::FailureSite kSizeUserFileSite{2, 0x0202};
constexpr driver::FailureSite kReadUserRecordSite{2, 0x0203};

// Asking a closed user file for its size or a record is the classic "file
// not open" failure; the driver's calling order keeps it from happening.
constexpr std::uint8_t kFileNotOpen = 103;

// USERS.DAT while it is open; closed at start.
bool UserFileOpen = false;
platform::FileHandle UserFile = -1;

[[noreturn]] void StopOnErrno(int error, platform::FileOperation operation,
                              driver::FailureSite site) {
  driver::StopOnFailure(platform::FailureNumberFromErrno(error, operation), site);
}

}  // namespace

void OpenUserFile() {
  // A second open without a close would leak the first handle; drop it.
  if (UserFileOpen) CloseUserFile();
  text::ShortString name = DataDir(SystemRecord) + "USERS.DAT";
  // Opened read-only: the program never writes the user file, and a
  // read-only USERS.DAT (or one another program holds) must still be read.
  platform::FileHandle handle = -1;
  driver::CheckFailure(platform::DosOpenRead(name.view(), &handle), kOpenUserFileSite);
  UserFile = handle;
  UserFileOpen = true;
  UserIndex = 0;
}

std::uint32_t UserRecordCount() {
  if (!UserFileOpen) driver::StopOnFailure(kFileNotOpen, kSizeUserFileSite);
  platform::FileInfo info;
  int error = platform::Files().StatHandle(UserFile, &info);
  if (error != 0) StopOnErrno(error, platform::FileOperation::kSize, kSizeUserFileSite);
  std::uint64_t records = info.size / kUserRecordSize;
  return records > std::numeric_limits<std::uint32_t>::max()
             ? std::numeric_limits<std::uint32_t>::max()
             : static_cast<std::uint32_t>(records);
}

void LoadUser(std::int32_t index) {
  std::uint32_t count = UserRecordCount();
  if (index >= 0 && static_cast<std::uint32_t>(index) >= count) return;
  UserIndex = index < 0 ? 0 : index;

  std::size_t got = 0;
  std::uint64_t offset = std::uint64_t{kUserRecordSize} * static_cast<std::uint32_t>(UserIndex);
  int error =
      platform::Files().ReadAt(UserFile, offset, CurrentUser.data(), CurrentUser.size(), &got);
  if (error != 0) StopOnErrno(error, platform::FileOperation::kRead, kReadUserRecordSite);
  if (got < CurrentUser.size()) {
    driver::StopOnFailure(platform::kShortRecordRead, kReadUserRecordSite);
  }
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
  UserIndex = -1;
}

}  // namespace bbsdata
