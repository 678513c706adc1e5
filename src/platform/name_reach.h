// How far a DOS name gets on the host, to explain a failure: the host path
// of the longest leading part of the name that exists, the host path that
// was looked for and is not there, and the drive letter when the name's
// drive has no mapping.
#pragma once

#include <string>
#include <string_view>

#include "platform/dos_names.h"  // DriveVariable, for the hint

namespace platform {

struct NameReach {
  bool whole = false;  // the whole name exists (host_path is its path)
  // The deepest part of the name that exists ("." for the current
  // directory); empty for an unmapped drive.
  std::string host_path;
  // The first part that is not there, as a host path: host_path and the
  // next component of the name as written ("/srv/bbs-c/BBS/TXT").
  std::string missing;
  char unmapped_drive = 0;  // 'C' when C: leads nowhere (DriveOf)
};

// Its paths are shown as the host writes them (see ShownPath).
NameReach ReachOf(std::string_view dos_name);

// A host path as the host's own tools show it: the names are joined with
// "/", which Windows takes as "\\" but a Windows user would not write.
std::string ShownPath(std::string host_path);

}  // namespace platform
