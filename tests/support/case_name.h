// A parameterised case's name for its test's name, from the words that say
// what the case is: "16-bit counters are unsigned" gives
// "16BitCountersAreUnsigned" (GoogleTest takes letters, digits and '_').
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string CaseName(std::string_view words) {
  std::string name;
  bool word_start = true;
  for (const char ch : words) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (std::isalnum(byte) == 0) {
      word_start = true;
      continue;
    }
    name += word_start ? static_cast<char>(std::toupper(byte)) : ch;
    word_start = false;
  }
  return name;
}

}  // namespace testsupport
