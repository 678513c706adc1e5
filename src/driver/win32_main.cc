// Program entry on Windows: the Win32 host, then the run. The arguments
// come as UTF-16 (wmain) and are handed on as code page 437 names, the form
// every name takes in the program (platform/win32/win32_text.h).
#include <string>
#include <vector>

#include "console/screen_video_bios.h"
#include "driver/run.h"
#include "platform/host.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_environment.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_text.h"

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
  static std::vector<std::string> arguments;
  static std::vector<const char*> pointers;
  for (int i = 0; i < argc; ++i) arguments.push_back(platform::DosFromWide(argv[i]));
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  driver::RunProgram(argc, pointers.data());
}
