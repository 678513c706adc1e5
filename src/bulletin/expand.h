// Template code expansion: ~TFNN codes with optional {NN / }NN widths.
#pragma once

#include <cstdint>

#include "text/short_string.h"

namespace bulletin {

text::ShortString ExpandLine(const text::ShortString& line);
text::ShortString ZeroPad(std::int32_t value, int length);
// The ratio text of a quotient times 100: 1234 gives "12.34", -5 "-0.05".
text::ShortString RatioText(std::int32_t ratio);

}  // namespace bulletin
