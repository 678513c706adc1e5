// Program entry of tnbul-view on Windows: the Win32 host, then the viewer.
// The arguments come as UTF-16 (wmain) and go on as code page 437 names;
// cmd leaves wildcards to the program, so the viewer expands them.
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/pager.h"
#include "platform/win32/win32_text.h"
#include "viewer/view.h"

int wmain(int argc, wchar_t** argv) {
  platform::UseRealHost();
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::DosFromWide(argv[i]));
  const int code = viewer::RunViewer(args, &platform::HostPager(), true);
  platform::Proc().Exit(code);
  return code;  // not reached: g++ does not carry [[noreturn]] through a virtual call
}
