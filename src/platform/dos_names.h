// DOS file names on a host file system: the program names files the DOS
// way ("\" or "/", a drive letter, upper case) and the host keeps any case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// The drive letter of a name, as every lookup takes it: X: maps to the host
// directory in TNBUL_DRIVE_X; an unmapped drive names no path.
struct DriveOfName {
  std::size_t prefix = 0;  // 2 for "C:", 0 for a name without a drive
  char unmapped = 0;       // 'C' when C: leads nowhere (no TNBUL_DRIVE_C, no host drive)
};
// How dos_name begins; *base is the host directory its drive leads to ("" for
// none, or for a name without a drive).
DriveOfName DriveOf(std::string_view dos_name, std::string* base);
// "TNBUL_DRIVE_C" for 'C'.
std::string DriveVariable(char letter);

// Resolving a name goes one component at a time, each matched to a
// directory entry without regard to ASCII case (an exact match wins; among
// case variants the byte-wise smallest). The exact spelling costs one stat;
// only when it is absent is the directory read. A name that exists just as
// spelled takes one stat of the whole of it. Empty components count for
// nothing; a name without a drive that starts with a separator is rooted at
// "/", any other is relative to the current directory.
//
// Resolves a name whose every component must exist. Returns 0, or the
// failure number kFileNotFound (the last component is missing),
// kPathNotFound (a directory on the way is missing, not a directory, or
// the drive is unmapped), kAccessDenied (a directory refuses the search) or
// that of another failure of the lookup (an I/O error, say).
std::uint8_t ResolveExisting(std::string_view dos_name, std::string* host_path);

// Resolves a name for creating a file: the directories must exist (else
// kPathNotFound); the last component is matched without regard to case when
// such an entry exists, and taken as given when none does.
std::uint8_t ResolveForCreate(std::string_view dos_name, std::string* host_path);

// "Does the file exist": sets *found when the name leads to an ordinary file
// (links followed); the last component may hold the wildcards "?" and "*",
// matched DOS-style without regard to case. Directories, devices, FIFOs and
// dot-files never match. Absence, a name that names no path (an unmapped
// drive, a file on the way) and a directory that refuses the search all
// mean no. Returns 0, or the failure number of a search that failed for
// another reason (no descriptors left, no memory, an I/O error). With
// host_path, also gives the file found (for a pattern, the byte-wise
// smallest name that matches an ordinary file).
std::uint8_t FindOrdinaryFile(std::string_view dos_name, bool* found,
                              std::string* host_path = nullptr);

// True when s holds a "?" or "*".
bool HasWildcards(std::string_view s);

// Whether two names are the same but for ASCII case.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// DOS-style wildcard match of one name against a pattern, ignoring ASCII case.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// Opens an existing file by its DOS name for reading only. Returns 0 or a
// failure number.
std::uint8_t DosOpenRead(std::string_view dos_name, FileHandle* handle);

}  // namespace platform
