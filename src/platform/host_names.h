// What the host's own names are made of, where DOS names meet them.
#pragma once

#include <string>

namespace platform {

// Where a drive letter of a DOS name leads when no TNBUL_DRIVE_X variable
// maps it: on Windows to the system's own drive of that letter, on Linux,
// which has no drives, nowhere. True and the drive's root directory as a
// host path, or false.
bool HostDriveRoot(char letter, std::string* root);

}  // namespace platform
