// One cell of the 80x25 DOS screen: a CP437 byte and its attribute. The
// screen model (screen.h) and the character rules (character_rules.h) both
// build on it.
#pragma once

#include <cstdint>

namespace console {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::uint8_t kStartAttribute = 0x07;

struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = kStartAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

}  // namespace console
