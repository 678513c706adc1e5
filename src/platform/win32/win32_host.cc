/*
 * Points the current host at one set of Windows implementations, static objects built on the first
 * call and kept until the program ends.
 */
#include "platform/host.h"
#include "platform/win32/win32_clock.h"
#include "platform/win32/win32_environment.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_process.h"
#include "platform/win32/win32_terminal.h"

namespace platform {

void UseRealHost() {
  static Win32FileSystem files;
  static Win32Environment environment;
  static Win32Process process;
  // Built after process and so destroyed before it: its pointer stays good.
  static Win32Terminal terminal(&process);
  static Win32Clock clock;
  Host& host = CurrentHost();
  host.files = &files;
  host.environment = &environment;
  host.process = &process;
  host.terminal = &terminal;
  host.clock = &clock;
}

}  // namespace platform
