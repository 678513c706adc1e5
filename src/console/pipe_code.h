// PipeCodes: a bar, a digit 0-2 and a digit 0-9, all three inside the text.
// 00-15 set the foreground, 16-23 the background, 24-29 do nothing. Shared
// by the console's writer and the viewer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace console {

// SetForeground (0-15; clears the blink bit) and SetBackground (0-7) as
// attribute arithmetic.
constexpr std::uint8_t WithForeground(std::uint8_t attribute, std::uint8_t colour) {
  return static_cast<std::uint8_t>((attribute & 0x70) | (colour & 0x0F));
}
constexpr std::uint8_t WithBackground(std::uint8_t attribute, std::uint8_t colour) {
  return static_cast<std::uint8_t>((attribute & 0x8F) | ((colour & 0x07) << 4));
}

// The value (0-29) of the PipeCode that starts at text[i], or -1 when none
// does.
constexpr int PipeCodeAt(std::string_view text, std::size_t i) {
  if (i + 2 >= text.size() || text[i] != '|') return -1;
  const char tens = text[i + 1];
  const char ones = text[i + 2];
  if (tens < '0' || tens > '2' || ones < '0' || ones > '9') return -1;
  return (tens - '0') * 10 + (ones - '0');
}

// The attribute after applying the PipeCode of that value.
constexpr std::uint8_t AttributeAfterPipeCode(std::uint8_t attribute, int value) {
  if (value <= 15) return WithForeground(attribute, static_cast<std::uint8_t>(value));
  if (value <= 23) return WithBackground(attribute, static_cast<std::uint8_t>(value - 16));
  return attribute;  // 24-29 are consumed and do nothing
}

}  // namespace console
