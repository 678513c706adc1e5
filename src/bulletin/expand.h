// Template code expansion: ~TFNN codes with optional {NN / }NN widths.
//
// A code is "~", a table letter (P C R D U K J A B), a field letter and a
// two-character place. Expanding it loads the user of that place into
// CurrentUser (a code whose letter names no table keeps the user already
// there), recomputes the ratios and puts the field's text where the code
// stood, fitted to the width that may follow it.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/short_string.h"

namespace bulletin {

// Expands every code of one template line; a line that grows is cut at 255
// characters, as one string edited in place would be.
text::ShortString ExpandLine(const text::ShortString& line);
// The ratio text of a quotient times 100: 1234 gives "12.34", -5 "-0.05".
text::ShortString RatioText(std::int32_t ratio);
// The same, in chars.
std::string_view RatioChars(std::int32_t ratio, char (&chars)[text::ShortString::kCapacity]);

}  // namespace bulletin
