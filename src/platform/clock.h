// The clock seam: today's date, the time of day, and a monotonic tick for
// pacing screen updates. Each call reads the clock afresh.
#pragma once

#include <cstdint>

namespace platform {

struct Date {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
};

struct TimeOfDay {
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date Today() = 0;
  virtual TimeOfDay Now() = 0;
  // Milliseconds from an arbitrary start; never goes backwards.
  virtual std::uint64_t MonotonicMillis() = 0;
};

}  // namespace platform
