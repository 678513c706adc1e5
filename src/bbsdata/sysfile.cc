#include "bbsdata/sysfile.h"

#include "bbsdata/homedir.h"
#include "driver/failure.h"
#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace bbsdata {

SystemRecordBytes SystemRecord{};

namespace {

constexpr driver::FailureSite kOpenSystemFileSite{2, 0x0101};
constexpr driver::FailureSite kReadSystemRecordSite{2, 0x0102};
constexpr driver::FailureSite kCloseSystemFileSite{2, 0x0103};

}  // namespace

void ReadSystemRecord() {
  text::ShortString name = HomeDir + "TARNOVEL.DAT";
  // Opened read-only: the board's live file is never held for writing, and a
  // read-only TARNOVEL.DAT is read like any other.
  platform::FileHandle handle = -1;
  driver::CheckFailure(platform::DosOpenRead(name.view(), &handle), kOpenSystemFileSite);

  std::size_t got = 0;
  int error = platform::Files().ReadAt(handle, 0, SystemRecord.data(), SystemRecord.size(), &got);
  if (error != 0) {
    driver::StopOnFailure(platform::FailureNumberFromErrno(error, platform::FileOperation::kRead),
                          kReadSystemRecordSite);
  }
  if (got < SystemRecord.size()) {
    driver::StopOnFailure(platform::kShortRecordRead, kReadSystemRecordSite);
  }

  error = platform::Files().Close(handle);
  if (error != 0) {
    driver::StopOnFailure(platform::FailureNumberFromErrno(error, platform::FileOperation::kClose),
                          kCloseSystemFileSite);
  }
}

}  // namespace bbsdata
