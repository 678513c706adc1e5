// A fake clock: the date and time are whatever the test sets; the monotonic
// tick advances only when the test says so (or by auto_advance_millis per call).
#pragma once

#include "platform/clock.h"

namespace fakes {

class FakeClock : public platform::Clock {
 public:
  platform::Date Today() override {
    ++today_calls;
    return today;
  }
  platform::TimeOfDay Now() override { return now; }
  std::uint64_t MonotonicMillis() override {
    millis += auto_advance_millis;
    return millis;
  }

  platform::Date today{2026, 12, 23};
  platform::TimeOfDay now{12, 0};
  std::uint64_t millis = 0;
  std::uint64_t auto_advance_millis = 0;
  int today_calls = 0;
};

}  // namespace fakes
