// Text helpers shared by every subsystem. Each takes its arguments by value,
// never fails and returns a new ShortString (at most 255 characters). Only
// the ASCII letters have case.
#pragma once

#include <cstdint>

#include "text/short_string.h"

namespace text {

ShortString UpperCase(ShortString s);
std::uint8_t LowerChar(std::uint8_t c);
ShortString IntToStr(std::int32_t n);
// The value of the text, or -1 when it is not a valid integer: spaces, an
// optional sign, then decimal digits or "$" and hexadecimal digits, nothing
// after them.
std::int32_t StrToIntDef(ShortString s);
ShortString StripLeading(ShortString s, std::uint8_t c);
ShortString StripTrailing(ShortString s, std::uint8_t c);
ShortString RemoveChar(ShortString s, std::uint8_t c);
ShortString PadRight(ShortString s, std::uint8_t pad, std::int16_t width);
ShortString PadLeft(ShortString s, std::uint8_t pad, std::int16_t width);
ShortString NameCase(ShortString s);

}  // namespace text
