// Cuts one fuzz input into the pieces a target needs (a condition, records,
// files), so that the fuzzer can grow or shrink each piece on its own.
// Pieces are separated by the two bytes 1Eh 1Eh, which plain text and the
// seed records never hold; missing pieces are empty.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace fuzz {

inline constexpr std::string_view kSeparator = "\x1E\x1E";

template <std::size_t N>
std::array<std::string_view, N> SplitInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::string_view, N> pieces{};
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t end = i + 1 < N ? rest.find(kSeparator) : std::string_view::npos;
    if (end == std::string_view::npos) {
      pieces[i] = rest;
      break;
    }
    pieces[i] = rest.substr(0, end);
    rest.remove_prefix(end + kSeparator.size());
  }
  return pieces;
}

// Copies bytes over the front of a record, zero-filling the rest.
template <typename Record>
void FillRecord(std::string_view bytes, Record* record) {
  record->fill(0);
  if (bytes.empty()) return;  // an empty view may have no data pointer at all
  std::memcpy(record->data(), bytes.data(),
              bytes.size() < record->size() ? bytes.size() : record->size());
}

// The first byte of a piece, or 0.
inline std::uint8_t ByteAt(std::string_view piece, std::size_t i) {
  return i < piece.size() ? static_cast<std::uint8_t>(piece[i]) : 0;
}

}  // namespace fuzz
