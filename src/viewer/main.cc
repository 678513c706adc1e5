// Program entry of tnbul-view: the Linux host, then the viewer.
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/pager.h"
#include "viewer/view.h"

int main(int argc, char** argv) {
  platform::UseRealHost();
  const std::vector<std::string> args(argv + 1, argv + argc);
  platform::Proc().Exit(viewer::RunViewer(args, &platform::HostPager(), false));
}
