// Program entry of tnbul-view on Windows: the Win32 host, then the viewer.
// The arguments come as UTF-16 (wmain) and go on as code page 437 names.
#include <string>
#include <vector>

#include "console/screen_video_bios.h"
#include "platform/host.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_environment.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_text.h"
#include "viewer/view.h"

int wmain(int argc, wchar_t** argv) {
  static platform::Win32FileSystem files;
  static platform::Win32Environment environment;
  static platform::Win32Process process;
  static platform::Win32Clock clock;
  static console::ScreenVideoBios video;
  platform::Host& host = platform::CurrentHost();
  host.files = &files;
  host.environment = &environment;
  host.process = &process;
  host.clock = &clock;
  host.video = &video;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::DosFromWide(argv[i]));
  process.Exit(viewer::RunViewer(args));
}
