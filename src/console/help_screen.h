// The built-in help screen shown by FatalError in rows 1 to 17.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace console {

constexpr std::size_t kHelpScreenWidth = 80;
constexpr std::size_t kHelpScreenHeight = 17;
constexpr std::size_t kHelpScreenBytes = kHelpScreenWidth * kHelpScreenHeight * 2;  // 2720
constexpr std::size_t kHelpScreenHeaderBytes = 6;

// Header of three little-endian 16-bit values (width 80, height 17, byte
// count 2720), then the 1360 cells as character/attribute pairs, row by row.
// The cells alone start at HelpScreenImage.data() + kHelpScreenHeaderBytes.
extern const std::array<std::uint8_t, kHelpScreenHeaderBytes + kHelpScreenBytes> HelpScreenImage;

// The notice and contact lines shared by the help screen and the banner;
// each fits columns 3 to 79 (at most 77 characters).
extern const char kNoticeLine[];
extern const char kContactLine[];

}  // namespace console
