#include "text/text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

}  // namespace

ShortString UpperCase(ShortString s) {
  for (std::size_t i = 0; i < s.size(); ++i) s.Set(i, UpperChar(s[i]));
  return s;
}

std::uint8_t LowerChar(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + 0x20) : c;
}

std::string_view IntToChars(std::int32_t n, char* chars) {
  // Work on the magnitude as unsigned so that -2147483648 needs no special case.
  std::uint32_t magnitude =
      n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  // Written from its end, with no second pass to turn the digits round
  // (typical 13.96 -> 13.86 million instructions), and two digits a step from
  // a table of the hundred pairs, half the divisions (with the padding put
  // straight into the line, typical 10.98 -> 10.80).
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  std::size_t start = kIntChars;
  while (magnitude >= 100) {
    const std::uint32_t pair = magnitude % 100 * 2;
    magnitude /= 100;
    chars[--start] = kPairs[pair + 1];
    chars[--start] = kPairs[pair];
  }
  if (magnitude >= 10) {
    chars[--start] = kPairs[magnitude * 2 + 1];
    chars[--start] = kPairs[magnitude * 2];
  } else {
    chars[--start] = static_cast<char>('0' + magnitude);
  }
  if (n < 0) chars[--start] = '-';
  return std::string_view(chars + start, kIntChars - start);
}

ShortString IntToStr(std::int32_t n) {
  char chars[kIntChars];
  return ShortString(IntToChars(n, chars));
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

void AppendPadded(ShortString* to, std::string_view s, std::uint8_t pad, std::int16_t width,
                  bool pad_in_front) {
  if (width <= 0) return;
  const auto wanted = static_cast<std::size_t>(width);
  // A text longer than the width is cut to its start whichever side pads.
  if (s.size() >= wanted) {
    *to += s.substr(0, wanted);
    return;
  }
  // The padding goes into the string itself, with no buffer of its own in
  // between.
  if (!pad_in_front) *to += s;
  to->AppendFill(pad, wanted - s.size());
  if (pad_in_front) *to += s;
}

ShortString PadRight(ShortString s, std::uint8_t pad, std::int16_t width) {
  ShortString padded;
  AppendPadded(&padded, s.view(), pad, width, /*pad_in_front=*/false);
  return padded;
}

ShortString PadLeft(ShortString s, std::uint8_t pad, std::int16_t width) {
  ShortString padded;
  AppendPadded(&padded, s.view(), pad, width, /*pad_in_front=*/true);
  return padded;
}

std::string_view NameCaseChars(std::string_view s, char (&chars)[ShortString::kCapacity]) {
  const std::size_t size = std::min(s.size(), ShortString::kCapacity);
  for (std::size_t i = 0; i < size; ++i) {
    const bool starts_word = i == 0 || s[i - 1] == ' ';
    const auto c = static_cast<std::uint8_t>(s[i]);
    chars[i] = static_cast<char>(starts_word ? UpperChar(c) : LowerChar(c));
  }
  return std::string_view(chars, size);
}

ShortString NameCase(ShortString s) {
  char chars[ShortString::kCapacity];
  return ShortString(NameCaseChars(s.view(), chars));
}

}  // namespace text
