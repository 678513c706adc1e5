// Code page 437 bytes as Unicode glyphs, encoded as UTF-8 by hand (no
// locale). Every byte has a printable glyph, so a text shown this way can
// never carry a control character or an escape sequence to the terminal.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// The glyph of a byte; all of them lie in the Basic Multilingual Plane.
char16_t Cp437Glyph(std::uint8_t c);
// Appends the UTF-8 encoding of a code point below 10000h (no surrogates).
void AppendUtf8(char16_t code_point, std::string* out);
// Appends the UTF-8 encoding of the glyph of a byte.
void AppendGlyph(std::uint8_t c, std::string* out);

}  // namespace console
