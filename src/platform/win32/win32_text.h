// Names and text between the program's bytes and the UTF-16 of the Win32
// API. The program's names are code page 437 bytes, as on the DOS boards
// whose files hold them (DataDir, RunConfig lines), so that conversion is
// the system's own code page 437 both ways. Console output is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Code page 437 bytes as UTF-16.
std::wstring WideFromDos(std::string_view bytes);
// UTF-16 as code page 437 bytes; a character that has none becomes "?".
std::string DosFromWide(std::wstring_view text);
// UTF-8 as UTF-16; an invalid sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view bytes);

}  // namespace platform
