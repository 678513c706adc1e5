/*
 * Counts days from 1970 by adding whole years, the months before and the day, with one leap-year
 * rule for both year lengths and February.
 */
#include "acs/calendar.h"

namespace acs {
namespace {

// Days before the first of each month in a common year.
constexpr std::int32_t kDaysBeforeMonth[12] = {0,   31,  59,  90,  120, 151,
                                               181, 212, 243, 273, 304, 334};

}  // namespace

bool IsLeapYear(std::int16_t year) {
  if (year % 100 != 0) return year % 4 == 0;
  return year % 400 == 0;
}

std::int32_t DaysSince1970(std::int16_t year, std::int16_t month, std::int16_t day) {
  std::int32_t days = 0;
  for (std::int32_t y = 1970; y < year; ++y) {
    days += IsLeapYear(static_cast<std::int16_t>(y)) ? 366 : 365;
  }
  if (month >= 1 && month <= 12) days += kDaysBeforeMonth[month - 1];
  // The leap day counts from March on: 2000-03-01 is 10957 + 59 + 1 + 0 = 11017.
  if (IsLeapYear(year) && month > 2) days += 1;
  days += static_cast<std::int32_t>(day) - 1;
  return days;
}

}  // namespace acs
