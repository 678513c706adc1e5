// DOS file names on a Linux file system.
//
// The program names files the DOS way: "\" or "/" between components, an
// optional drive letter, upper case. A name is resolved to a host path one
// component at a time, each matched to a directory entry without regard to
// ASCII case (an exact match wins; among several case variants the byte-wise
// smallest name). A drive letter X: maps to the host directory in the
// environment variable TNBUL_DRIVE_X; an unmapped drive names no path.
// Empty components count for nothing. A name without a drive that starts
// with a separator is rooted at "/", any other is relative to the current
// directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace platform {

// Resolves a name whose every component must exist. Returns 0, or the
// failure number kFileNotFound (the last component is missing) or
// kPathNotFound (a directory on the way is missing, not a directory, or
// the drive is unmapped).
std::uint8_t ResolveExisting(std::string_view dos_name, std::string* host_path);

// Resolves a name for creating a file: the directories must exist (else
// kPathNotFound); the last component is matched without regard to case when
// such an entry exists, and taken as given when none does.
std::uint8_t ResolveForCreate(std::string_view dos_name, std::string* host_path);

// The host paths of the ordinary files that a name matches; the last
// component may hold the wildcards "?" and "*", matched DOS-style without
// regard to case. Directories, devices, FIFOs and dot-files never match.
std::vector<std::string> FindOrdinaryFiles(std::string_view dos_name);

// True when s holds a "?" or "*".
bool HasWildcards(std::string_view s);

// DOS-style wildcard match of one name against a pattern, ignoring ASCII case.
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// Opens an existing file by its DOS name for reading only. Returns 0 or a
// failure number.
std::uint8_t DosOpenRead(std::string_view dos_name, FileHandle* handle);

}  // namespace platform
