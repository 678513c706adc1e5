// Win32 error codes as the errno values that the file system seam speaks.
// The codes below 20 are the DOS error numbers themselves, and the table
// keeps them: file not found (2), path not found (3), too many open files
// (4) and access denied (5) come out of FailureNumberFromErrno as the same
// numbers; a full disk and the device errors map as on Linux.
#pragma once

namespace platform {

int ErrnoFromWin32(unsigned long error);

}  // namespace platform
