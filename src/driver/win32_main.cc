// Program entry on Windows: the Win32 host, then the run. The arguments
// come as UTF-16 (wmain) and are handed on as code page 437 names, the form
// every name takes in the program (platform/win32/win32_text.h).
#include <string>
#include <vector>

#include "driver/out_of_memory.h"
#include "driver/run.h"
#include "platform/host.h"
#include "platform/win32/win32_text.h"

int wmain(int argc, wchar_t** argv) {
  platform::UseRealHost();
  driver::ReportOutOfMemoryAsFailure();
  static std::vector<std::string> arguments;
  static std::vector<const char*> pointers;
  for (int i = 0; i < argc; ++i) arguments.push_back(platform::DosFromWide(argv[i]));
  for (const std::string& argument : arguments) pointers.push_back(argument.c_str());
  pointers.push_back(nullptr);
  const int code = driver::RunProgram(argc, pointers.data());
  platform::Proc().Exit(code);
  return code;  // not reached: g++ does not carry [[noreturn]] through a virtual call
}
