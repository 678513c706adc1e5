// Where a drive letter of a DOS name leads when no TNBUL_DRIVE_X variable
// maps it: on Windows to the system's own drive of that letter, on Linux,
// which has no drives, nowhere.
#pragma once

#include <string>

namespace platform {

// True and the drive's root directory as a host path, or false.
bool HostDriveRoot(char letter, std::string* root);

}  // namespace platform
