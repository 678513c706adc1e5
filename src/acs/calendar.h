// The two calendar operations the X condition uses.
#pragma once

#include <cstdint>

namespace acs {

// The Gregorian rule.
bool IsLeapYear(std::int16_t year);
// Days from 1970-01-01 to the date; a year before 1971 adds nothing and a
// month outside 1-12 adds nothing.
std::int32_t DaysSince1970(std::int16_t year, std::int16_t month, std::int16_t day);

}  // namespace acs
