// CP437 glyphs and their UTF-8 encoding.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

// The string starts empty, so the result holds exactly the bytes AppendGlyph adds for one
// character.
std::string Glyph(std::uint8_t c) {
  std::string s;
  AppendGlyph(c, &s);
  return s;
}

TEST(Cp437Test, GlyphsOfControlLowAndHighBytes) {
  // Bytes 0x00 and 0x20 both give a plain space, while 0xFF gives the no-break space U+00A0.
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x0A, "\u25D9"}, {0x0D, "\u266A"},
      {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {0x20, " "},      {'A', "A"},       {'~', "~"},
      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xB0, "\u2591"}, {0xB2, "\u2593"},
      {0xC4, "\u2500"}, {0xDB, "\u2588"}, {0xDC, "\u2584"}, {0xDF, "\u2580"}, {0xE1, "\u00DF"},
      {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (auto [byte, utf8] : cases) EXPECT_EQ(Glyph(byte), utf8) << std::hex << int{byte};
}

TEST(Cp437Test, NoByteEncodesToAControlCharacter) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (int b = 0; b < 256; ++b) {
    const std::string s = Glyph(static_cast<std::uint8_t>(b));
    ASSERT_FALSE(s.empty());
    // Where char is signed, a lead byte such as 0xE2 is negative and would count as below 0x20.
    const auto lead = static_cast<unsigned char>(s[0]);
    EXPECT_FALSE(lead < 0x20 || lead == 0x7F) << "byte " << b;
    // Nor a C1 control (U+0080-U+009F), which some terminals obey.
    const char16_t glyph = Cp437Glyph(static_cast<std::uint8_t>(b));
    // This needs the code point, since U+0080 encodes as C2 80 and its lead byte passes the check
    // above.
    EXPECT_FALSE(glyph >= 0x80 && glyph <= 0x9F) << "byte " << b;
  }
}

TEST(Cp437Test, Utf8EncodingAtTheLengthBoundaries) {
  // One byte reaches U+007F, two reach U+07FF and three cover the rest of char16_t.
  const std::pair<char16_t, const char*> cases[] = {
      {0x007F, "\x7F"},         {0x0080, "\xC2\x80"},     {0x07FF, "\xDF\xBF"},
      {0x0800, "\xE0\xA0\x80"}, {0x25A0, "\xE2\x96\xA0"}, {0xFFFD, "\xEF\xBF\xBD"},
  };
  for (auto [code_point, utf8] : cases) {
    std::string s;
    AppendUtf8(code_point, &s);
    EXPECT_EQ(s, utf8) << std::hex << int{code_point};
  }
}

}  // namespace
}  // namespace console
