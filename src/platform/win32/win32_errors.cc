#include "platform/win32/win32_errors.h"

#include <windows.h>

#include <cerrno>

namespace platform {
namespace {

// ERROR_DISK_QUOTA_EXCEEDED, which MinGW's headers lack.
constexpr unsigned long kDiskQuotaExceeded = 1295;

}  // namespace

// Win32 error                                         errno    failure number
// FILE_NOT_FOUND                                      ENOENT   2
// PATH_NOT_FOUND, INVALID_NAME, BAD_PATHNAME,         ENOTDIR  3
//   INVALID_DRIVE, FILENAME_EXCED_RANGE, DIRECTORY,
//   BAD_NETPATH, BAD_NET_NAME
// TOO_MANY_OPEN_FILES                                 EMFILE   4
// ACCESS_DENIED, SHARING_VIOLATION, LOCK_VIOLATION,   EACCES   5
//   CURRENT_DIRECTORY, DELETE_PENDING
// FILE_EXISTS, ALREADY_EXISTS                         EEXIST   (a taken temporary name)
// DISK_FULL, HANDLE_DISK_FULL, DISK_QUOTA_EXCEEDED   ENOSPC   101
// WRITE_PROTECT                                       EROFS    150
// NOT_READY (no disk in the drive)                    ENXIO    152
// the other device errors (20-31), CRC, IO_DEVICE     EIO      160/161/162
// BROKEN_PIPE, NO_DATA (a reader gone)                 EPIPE    162
// anything else                                       ENODEV   162
int ErrnoFromWin32(unsigned long error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
      return ENOENT;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_DELETE_PENDING:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_READY:
      return ENXIO;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
      return EIO;
    default:
      if (error >= ERROR_BAD_UNIT && error <= ERROR_GEN_FAILURE) return EIO;
      return ENODEV;
  }
}

}  // namespace platform
