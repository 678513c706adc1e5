/*
 * Refuses every drive letter and leaves the root string untouched.
 */
#include "platform/drive_roots.h"

namespace platform {

bool HostDriveRoot(char, std::string*) { return false; }

}  // namespace platform
