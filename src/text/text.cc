#include "text/text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace text {
namespace {

bool IsDecimalDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The value of a hexadecimal digit, or -1 for any other byte.
int HexDigitValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::uint8_t UpperChar(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 0x20) : c;
}

// The shared shape of PadLeft and PadRight: a text longer than the width is
// cut to its start whichever side pads.
ShortString Pad(ShortString s, std::uint8_t pad, std::int16_t width, bool pad_in_front) {
  if (width <= 0) return ShortString();
  std::size_t wanted = static_cast<std::size_t>(width);
  if (s.size() >= wanted) {
    s.Truncate(wanted);
    return s;
  }
  char padding[ShortString::kCapacity];
  const std::size_t count = std::min(wanted - s.size(), ShortString::kCapacity);
  std::memset(padding, pad, count);
  // Either way what grows past the capacity is cut from the end.
  if (pad_in_front) {
    s.Insert(0, std::string_view(padding, count));
  } else {
    s += std::string_view(padding, count);
  }
  return s;
}

}  // namespace

ShortString UpperCase(ShortString s) {
  for (std::size_t i = 0; i < s.size(); ++i) s.Set(i, UpperChar(s[i]));
  return s;
}

std::uint8_t LowerChar(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + 0x20) : c;
}

ShortString IntToStr(std::int32_t n) {
  // Work on the magnitude as unsigned so that -2147483648 needs no special case.
  std::uint32_t magnitude =
      n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  // Written from its end, with no second pass to turn the digits round
  // (typical 13.96 -> 13.86 million instructions).
  char text[11];
  std::size_t start = sizeof text;
  do {
    text[--start] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) text[--start] = '-';
  return ShortString(std::string_view(text + start, sizeof text - start));
}

std::int32_t StrToIntDef(ShortString s) {
  constexpr std::int32_t kInvalid = -1;
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i >= s.size()) return kInvalid;

  if (s[i] == '$') {
    ++i;
    if (i >= s.size()) return kInvalid;
    std::uint64_t value = 0;
    for (; i < s.size(); ++i) {
      int digit = HexDigitValue(s[i]);
      if (digit < 0) return kInvalid;
      value = value * 16 + static_cast<std::uint64_t>(digit);
      if (value > 0xFFFFFFFFu) return kInvalid;
    }
    // The 32 bits are a two's-complement number; a minus sign negates it
    // in 32 bits, so "-$80000000" wraps to itself.
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }

  // Decimal: the magnitude may reach 2147483648 only with a minus sign.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    if (!IsDecimalDigit(s[i])) return kInvalid;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(s[i] - '0');
    if (magnitude > limit) return kInvalid;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

ShortString StripLeading(ShortString s, std::uint8_t c) {
  std::size_t count = 0;
  while (count < s.size() && s[count] == c) ++count;
  s.Erase(0, count);
  return s;
}

ShortString StripTrailing(ShortString s, std::uint8_t c) {
  while (!s.empty() && s.back() == c) s.pop_back();
  return s;
}

ShortString RemoveChar(ShortString s, std::uint8_t c) {
  ShortString result;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != c) result.push_back(s[i]);
  }
  return result;
}

ShortString PadRight(ShortString s, std::uint8_t pad, std::int16_t width) {
  return Pad(s, pad, width, /*pad_in_front=*/false);
}

ShortString PadLeft(ShortString s, std::uint8_t pad, std::int16_t width) {
  return Pad(s, pad, width, /*pad_in_front=*/true);
}

ShortString NameCase(ShortString s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool starts_word = i == 0 || s[i - 1] == ' ';
    s.Set(i, starts_word ? UpperChar(s[i]) : LowerChar(s[i]));
  }
  return s;
}

}  // namespace text
