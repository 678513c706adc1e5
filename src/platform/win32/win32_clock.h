/*
 * Declares the Windows clock: local date, local time and monotonic milliseconds.
 */
#pragma once

#include "platform/clock.h"

namespace platform {

class Win32Clock : public Clock {
 public:
  Date Today() override;
  TimeOfDay Now() override;
  std::uint64_t MonotonicMillis() override;
};

}  // namespace platform
