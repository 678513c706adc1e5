#include "stats/round_half_away.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace stats {
namespace {

// Halves away from zero decided exactly, in long double (64 bits or more
// of mantissa hold |x| + 0.5 for every |x| below 2^52). Not std::round
// itself: Windows' C library rounds 0.49999999999999994 up to 1.
double ExactRound(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  const long double magnitude = std::floor(std::fabs(static_cast<long double>(x)) + 0.5L);
  return std::copysign(static_cast<double>(magnitude), x);
}

// The inline rounding gives std::round's answer bit for bit (sign of zero
// aside, which no caller can see once the result is a whole number).
void ExpectSameAsLibrary(double x) {
  const double expected = ExactRound(x);
  const double got = RoundHalfAway(x);
  if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(got)) << x;
  } else {
    EXPECT_EQ(got, expected) << std::hexfloat << x;
  }
}

TEST(RoundHalfAwayTest, MatchesTheLibraryAtHalvesEdgesAndLimits) {
  const double below_half = std::nextafter(0.5, 0.0);  // 0.49999999999999994
  const double two_52 = 4503599627370496.0;
  for (double x : {0.0,
                   0.5,
                   below_half,
                   std::nextafter(0.5, 1.0),
                   1.5,
                   2.5,
                   99.5,
                   100.0,
                   12.499999999999998,
                   2147483647.5,
                   2147483646.5,
                   1e300,
                   two_52 - 0.5,
                   two_52 - 1.5,
                   two_52,
                   two_52 + 1.0,
                   2 * two_52 + 2.0,
                   std::numeric_limits<double>::denorm_min(),
                   std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    ExpectSameAsLibrary(x);
    ExpectSameAsLibrary(-x);
  }
}

TEST(RoundHalfAwayTest, MatchesTheLibraryOnEveryPercentageOfSmallBoards) {
  // The quotients the pass rounds: done / total x 100, and ratios of counters.
  for (std::uint32_t total = 1; total <= 2000; ++total) {
    for (std::uint32_t done = 0; done <= total; ++done) {
      const double percent = static_cast<double>(done) / static_cast<double>(total) * 100.0;
      ASSERT_EQ(RoundHalfAway(percent), std::round(percent)) << done << "/" << total;
      ASSERT_EQ(RoundHalfAway(-percent), std::round(-percent)) << done << "/" << total;
    }
  }
}

}  // namespace
}  // namespace stats
