/*
 * Checks the leap year rule and the day count on hand-picked dates, some of them out of range,
 * then the day count against std::chrono over 141 years.
 */
#include "acs/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace acs {
namespace {

TEST(CalendarTest, IsLeapYearFollowsTheGregorianRule) {
  struct Case {
    std::int16_t year;
    bool leap;
  };
  const Case cases[] = {{1900, false}, {2000, true}, {1996, true}, {1995, false},
                        {2100, false}, {2400, true}, {2024, true}, {0, true}};
  for (const Case& c : cases) EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
}

TEST(CalendarTest, DaysSince1970OfKnownDates) {
  struct Case {
    std::int16_t year, month, day;
    std::int32_t days;
  };
  // 2000-03-01, for example, is 30 * 365 days, 7 leap days (1972 to 1996), then 31 + 29: 11017,
  // which needs 2000 to be a leap year.
  const Case cases[] = {
      {1970, 1, 1, 0},
      {1995, 12, 31, 9495},
      {2000, 3, 1, 11017},
      {2024, 2, 29, 19782},
      {1971, 1, 1, 365},
      // A year before 1971 adds nothing; a month outside 1-12 adds nothing.
      {1960, 1, 1, 0},
      {1970, 13, 1, 0},
      {1970, 0, 5, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysSince1970(c.year, c.month, c.day), c.days)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(CalendarTest, DaysSince1970AgreesWithTheStandardCalendar) {
  using namespace std::chrono;
  // Going past 2100 covers a century year without a leap day: counting one there would put the
  // dates from March 2100 on a day off.
  for (int y = 1970; y <= 2110; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      // Day 28 exists in every month, so each date built here is valid.
      for (unsigned d : {1u, 15u, 28u}) {
        sys_days date = year_month_day{year{y}, month{m}, day{d}};
        ASSERT_EQ(DaysSince1970(static_cast<std::int16_t>(y), static_cast<std::int16_t>(m),
                                static_cast<std::int16_t>(d)),
                  date.time_since_epoch().count())
            << y << "-" << m << "-" << d;
      }
    }
  }
}

}  // namespace
}  // namespace acs
