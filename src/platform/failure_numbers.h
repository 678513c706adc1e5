// The one place where host errors become the failure numbers that a run
// reports ("Runtime error NNN"): below 100 the DOS error codes, 100 a short
// record read, 101 a short write, 150 and up device errors, 203 no memory.
#pragma once

#include <cstdint>

namespace platform {

constexpr std::uint8_t kFileNotFound = 2;
constexpr std::uint8_t kPathNotFound = 3;
constexpr std::uint8_t kTooManyOpenFiles = 4;
constexpr std::uint8_t kAccessDenied = 5;
constexpr std::uint8_t kShortRecordRead = 100;
constexpr std::uint8_t kDiskFull = 101;
// A read or close of a file that is not open (a caller's slip, never the disk).
constexpr std::uint8_t kFileNotOpen = 103;
constexpr std::uint8_t kDeviceErrorBase = 150;
// No memory left: the heap overflow of the Turbo-era runtime.
constexpr std::uint8_t kOutOfMemory = 203;

enum class FileOperation { kOpen, kCreate, kRead, kWrite, kSeek, kClose, kRename, kSize };

// The failure number for an errno value returned by an operation. ENOENT is
// "file not found" here; "path not found" is decided where a DOS name is
// resolved (dos_names.h), since Linux says ENOENT for both.
std::uint8_t FailureNumberFromErrno(int error, FileOperation operation);

}  // namespace platform
