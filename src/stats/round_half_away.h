// Rounding to a whole number, halves away from zero, as std::round does but
// inline: without SSE4.1 std::round is a library call, and the pass rounds
// a percentage for every record and four ratios for every ranked user.
#pragma once

#include <cmath>
#include <cstdint>

namespace stats {

inline double RoundHalfAway(double x) {
  // From 2^52 on every double is whole (and NaN or infinity stays as it is).
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  const double whole = static_cast<double>(static_cast<std::int64_t>(x));
  // Exact: x and its whole part lie within one power of two of each other.
  const double fraction = x - whole;
  // Without branches: the fraction of a ratio is as good as random.
  return whole + static_cast<double>(fraction >= 0.5) - static_cast<double>(fraction <= -0.5);
}

}  // namespace stats
