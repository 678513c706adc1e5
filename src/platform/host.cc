/*
 * Holds the process's single Host, built with null seams on first use.
 */
#include "platform/host.h"

namespace platform {

Host& CurrentHost() {
  static Host host;
  return host;
}

}  // namespace platform
