/*
 * A stateless Clock that asks the system anew on each call.
 */
#pragma once

#include "platform/clock.h"

namespace platform {

class PosixClock : public Clock {
 public:
  Date Today() override;
  TimeOfDay Now() override;
  std::uint64_t MonotonicMillis() override;
};

}  // namespace platform
