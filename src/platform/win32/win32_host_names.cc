#include "platform/host_names.h"

namespace platform {

// "C:/": names are joined to it with "/", which Windows takes as "\".
bool HostDriveRoot(char letter, std::string* root) {
  *root = std::string(1, letter) + ":/";
  return true;
}

}  // namespace platform
