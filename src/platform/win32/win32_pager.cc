// Windows has no pager the viewer can count on (more cannot show colour
// sequences), so the viewer writes to the console as it is.
#include <cerrno>

#include "platform/pager.h"

namespace platform {
namespace {

class Win32Pager : public Pager {
 public:
  int WindowRows() override { return 0; }  // never longer than the window: no pager
  int Start(const std::vector<std::string>&) override { return ENOSYS; }
  int Finish() override { return 0; }
};

}  // namespace

Pager& HostPager() {
  static Win32Pager pager;
  return pager;
}

}  // namespace platform
