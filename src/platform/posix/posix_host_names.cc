/*
 * Answers false for whatever drive letter it is given, leaving the string untouched.
 */
#include "platform/host_names.h"

namespace platform {

bool HostDriveRoot(char, std::string*) { return false; }

}  // namespace platform
