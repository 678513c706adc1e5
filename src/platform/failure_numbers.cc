#include "platform/failure_numbers.h"

#include <cerrno>

namespace platform {

// errno                                  failure number
// 0                                      0   (no failure)
// ENOENT                                 2   file not found
// ENOTDIR, ENAMETOOLONG, ELOOP           3   path not found
// EMFILE, ENFILE                         4   too many open files
// EACCES, EPERM, EISDIR, ETXTBSY         5   access denied
// ENOSPC, EDQUOT, EFBIG                  101 disk full (EFBIG: past a file-size limit)
// ENXIO                                  152 drive not ready (a FIFO nobody reads)
// ENOMEM                                 203 heap overflow
// EROFS                                  150 write-protected (device error 0)
// EIO in a read                          161 read fault (device error 11)
// EIO in a write                         160 write fault (device error 10)
// EIO in any other operation             162 general failure (device error 12)
// anything else                          162 general failure
//
// A short record read (100) and a short write (101 without an errno) are
// decided by the callers, which know how many bytes they asked for.
std::uint8_t FailureNumberFromErrno(int error, FileOperation operation) {
  switch (error) {
    case 0:
      return 0;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case ENOSPC:
#ifdef EDQUOT  // not in every C library (Windows has none)
    case EDQUOT:
#endif
    case EFBIG:
      return kDiskFull;
    case ENXIO:
      return kDeviceErrorBase + 2;
    case ENOMEM:
      return kOutOfMemory;
    case EROFS:
      return kDeviceErrorBase + 0;
    case EIO:
      if (operation == FileOperation::kRead) return kDeviceErrorBase + 11;
      if (operation == FileOperation::kWrite) return kDeviceErrorBase + 10;
      return kDeviceErrorBase + 12;
    default:
      return kDeviceErrorBase + 12;
  }
}

}  // namespace platform
