// How far a DOS name gets on the host, to explain a failure: the host path
// of the longest leading part of the name that exists, and the drive letter
// when the name's drive has no mapping.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct NameReach {
  // The host path of the whole name when it exists, else of the deepest
  // directory on its way that does ("." for the current directory); empty
  // when not even the start of the name exists (an unmapped drive).
  std::string host_path;
  bool whole = false;       // the whole name exists
  char unmapped_drive = 0;  // 'C' when C: has no TNBUL_DRIVE_C
};

NameReach ReachOf(std::string_view dos_name);

// "TNBUL_DRIVE_C" for 'C'.
std::string DriveVariable(char letter);

}  // namespace platform
