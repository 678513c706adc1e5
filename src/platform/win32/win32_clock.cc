/*
 * Reads local date and time, dropping seconds, and counts milliseconds since system start, which
 * setting the clock does not move.
 */
#include "platform/win32/win32_clock.h"

#include <windows.h>

namespace platform {

Date Win32Clock::Today() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return Date{local.wYear, local.wMonth, local.wDay};
}

TimeOfDay Win32Clock::Now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return TimeOfDay{local.wHour, local.wMinute};
}

std::uint64_t Win32Clock::MonotonicMillis() { return GetTickCount64(); }

}  // namespace platform
