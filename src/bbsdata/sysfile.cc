#include "bbsdata/sysfile.h"

#include "bbsdata/homedir.h"
#include "failure/failure.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace bbsdata {

SystemRecordBytes SystemRecord{};

namespace {

constexpr failure::Site kOpenSystemFileSite{failure::Subsystem::kBoardFiles, 0x0101};
constexpr failure::Site kReadSystemRecordSite{failure::Subsystem::kBoardFiles, 0x0102};
constexpr failure::Site kCloseSystemFileSite{failure::Subsystem::kBoardFiles, 0x0103};

}  // namespace

void ReadSystemRecord() {
  text::ShortString name = HomeDir + "TARNOVEL.DAT";
  // Opened read-only: the board's live file is never held for writing, and a
  // read-only TARNOVEL.DAT is read like any other.
  platform::FileHandle handle = -1;
  failure::CheckFailure(platform::DosOpenRead(name.view(), &handle), kOpenSystemFileSite,
                        name.view());

  std::size_t got = 0;
  int error = platform::Files().ReadAt(handle, 0, SystemRecord.data(), SystemRecord.size(), &got);
  if (error != 0) {
    failure::StopOnFileFailure(
        platform::FailureNumberFromErrno(error, platform::FileOperation::kRead),
        kReadSystemRecordSite, name.view());
  }
  if (got < SystemRecord.size()) {
    failure::StopOnFileFailure(platform::kShortRecordRead, kReadSystemRecordSite, name.view());
  }

  error = platform::Files().Close(handle);
  if (error != 0) {
    failure::StopOnFileFailure(
        platform::FailureNumberFromErrno(error, platform::FileOperation::kClose),
        kCloseSystemFileSite, name.view());
  }
}

}  // namespace bbsdata
