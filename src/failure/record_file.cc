/*
 * Turns a DOS name into one filled buffer by opening, reading and closing in turn; the read and
 * close results are errno values, converted to failure numbers before they are reported.
 */
#include "failure/record_file.h"

#include <cstddef>

#include "platform/dos_names.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace failure {

void ReadFirstRecord(std::string_view dos_name, std::span<std::uint8_t> record,
                     const RecordSites& sites, std::string_view origin) {
  // Read-only: the board's live files are never held for writing.
  platform::FileHandle handle = -1;
  CheckFailure(platform::DosOpenRead(dos_name, &handle), sites.open, dos_name, origin);

  std::size_t total = 0;
  // A read may deliver less than asked: if 128 bytes arrive as 100, the next call asks for 28 at
  // offset 100.
  while (total < record.size()) {
    std::size_t got = 0;
    const int error =
        platform::Files().Read(handle, record.data() + total, record.size() - total, &got);
    if (error != 0) {
      StopOnFileFailure(platform::FailureNumberFromErrno(error, platform::FileOperation::kRead),
                        sites.read, dos_name, origin);
    }
    // At end of file total stops growing, so looping on would never finish.
    if (got == 0) break;
    total += got;
  }
  if (total < record.size())
    StopOnFileFailure(platform::kShortRecordRead, sites.read, dos_name, origin);

  const int error = platform::Files().Close(handle);
  if (error != 0) {
    StopOnFileFailure(platform::FailureNumberFromErrno(error, platform::FileOperation::kClose),
                      sites.close, dos_name, origin);
  }
}

}  // namespace failure
