/*
 * Takes dates and times of day from the local wall clock, and elapsed milliseconds from the
 * monotonic clock, which setting the time does not move.
 */
#include "platform/posix/posix_clock.h"

#include <time.h>

namespace platform {
namespace {

struct tm LocalNow() {
  time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

Date PosixClock::Today() {
  struct tm local = LocalNow();
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 give January 2024.
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TimeOfDay PosixClock::Now() {
  struct tm local = LocalNow();
  return TimeOfDay{local.tm_hour, local.tm_min};
}

std::uint64_t PosixClock::MonotonicMillis() {
  struct timespec ts = {};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace platform
