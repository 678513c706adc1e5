// Text helpers shared by every subsystem. Each takes its arguments by value,
// never fails and returns a new ShortString (at most 255 characters), but
// for the few that write into the caller's buffer, for the codes of a
// bulletin, which build no string in between. Only the ASCII letters have
// case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/short_string.h"

namespace text {

ShortString UpperCase(ShortString s);
std::uint8_t LowerChar(std::uint8_t c);
ShortString IntToStr(std::int32_t n);
// The decimal text of n, in chars, which hold at least kIntChars.
constexpr std::size_t kIntChars = 11;
std::string_view IntToChars(std::int32_t n, char* chars);
// The value of the text, or -1 when it is not a valid integer: spaces, an
// optional sign, then decimal digits or "$" and hexadecimal digits, nothing
// after them.
std::int32_t StrToIntDef(ShortString s);
ShortString StripLeading(ShortString s, std::uint8_t c);
ShortString StripTrailing(ShortString s, std::uint8_t c);
ShortString RemoveChar(ShortString s, std::uint8_t c);
ShortString PadRight(ShortString s, std::uint8_t pad, std::int16_t width);
ShortString PadLeft(ShortString s, std::uint8_t pad, std::int16_t width);
// Appends s cut to its first width characters, or padded with pad to width
// (in front when pad_in_front); nothing when width <= 0. What grows past the
// capacity is cut from the end, as PadLeft and PadRight cut theirs.
void AppendPadded(ShortString* to, std::string_view s, std::uint8_t pad, std::int16_t width,
                  bool pad_in_front);
ShortString NameCase(ShortString s);
// NameCase of s (at most 255 characters), in chars.
std::string_view NameCaseChars(std::string_view s, char (&chars)[ShortString::kCapacity]);

}  // namespace text
