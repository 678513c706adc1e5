// The pipe colour writer: all console text goes through here, with its
// colours inline as PipeCodes ("|" then 0-2 then 0-9): 00-15 set the
// foreground, 16-23 the background, 24-29 do nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/short_string.h"

namespace console {

void WritePiped(const text::ShortString& text);
void WritePipedAt(std::uint8_t column, std::uint8_t row, const text::ShortString& text);
// Writes text exactly as it is, bars followed by digits included, and of any
// length (a file name, a host path), in CurrentAttribute.
void WriteLiteral(std::string_view text);

}  // namespace console
