// The built-in help screen shown by FatalError in rows 1 to 17.
#pragma once

#include <cstddef>
#include <cstdint>

namespace console {

constexpr std::size_t kHelpScreenWidth = 80;
constexpr std::size_t kHelpScreenHeight = 17;
constexpr std::size_t kHelpScreenBytes = kHelpScreenWidth * kHelpScreenHeight * 2;  // 2720

// Header of three little-endian 16-bit values (width 80, height 17, byte
// count 2720), then the 1360 cells as character/attribute pairs, row by row.
extern const std::uint8_t HelpScreenImage[6 + kHelpScreenBytes];

// The notice and contact lines shared by the help screen and the banner.
extern const char kNoticeLine[];
extern const char kContactLine[];

}  // namespace console
