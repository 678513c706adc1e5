/*
 * Checks the ShortString helpers for letter case, numbers, stripping and padding against fixed
 * results. Most tests walk a table of inputs and expected texts, and none depends on another. A
 * ShortString holds at most 255 characters, so the padding cases also fix which end is lost when a
 * result is longer.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace text {
namespace {

// Going through a string_view passes the length along, so a 00h inside the text does not end it.
ShortString S(const std::string& s) { return ShortString(std::string_view(s)); }

TEST(UpperCaseTest, ChangesOnlyAsciiLowerCaseLetters) {
  EXPECT_EQ(UpperCase("").str(), "");
  EXPECT_EQ(UpperCase("abc xyz").str(), "ABC XYZ");
  // The signs ` and { stand just outside a to z, and @ and [ just outside A to Z, so a range that
  // is one too wide changes them.
  EXPECT_EQ(UpperCase("MiXeD 09!{`@[~").str(), "MIXED 09!{`@[~");
  // Code page 437 letters above 0x7F have no case here.
  EXPECT_EQ(UpperCase("\x81\x84\xA4z").str(), "\x81\x84\xA4Z");
}

TEST(LowerCharTest, ChangesOnlyAsciiUpperCaseLetters) {
  EXPECT_EQ(LowerChar('A'), 'a');
  EXPECT_EQ(LowerChar('Z'), 'z');
  EXPECT_EQ(LowerChar('a'), 'a');
  EXPECT_EQ(LowerChar('@'), '@');
  EXPECT_EQ(LowerChar('['), '[');
  EXPECT_EQ(LowerChar(0x8E), 0x8E);
}

TEST(IntToStrTest, WritesSignAndDigitsOnly) {
  struct Case {
    std::int32_t n;
    const char* text;
  };
  // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int. For the
  // same reason its digits cannot be had by negating it as a 32-bit number.
  const Case cases[] = {
      {0, "0"},
      {-5, "-5"},
      {7, "7"},
      {10, "10"},
      {99, "99"},
      {100, "100"},
      {-90, "-90"},
      {1000, "1000"},
      {12345, "12345"},
      {1000000009, "1000000009"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
  };
  for (const Case& c : cases) EXPECT_EQ(IntToStr(c.n).str(), c.text) << c.n;
}

// Spaces are accepted in front but not behind, then one sign, then decimal digits or $ with hex
// digits; text that breaks these rules gives -1. Decimal values must fit 32 signed bits. Hex
// values may fill all 32 bits and are taken as a bit pattern, so $80000000 is the lowest value and
// negating it gives the same again. Leading zeros do not count towards the limit.
TEST(StrToIntDefTest, ReadsTheDocumentedSyntax) {
  struct Case {
    std::string text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"", -1},
      {"   ", -1},
      {"  42", 42},
      {"42 ", -1},
      {"+7", 7},
      {"-0", 0},
      {"007", 7},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"+$10", 16},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"-$80000000", -2147483647 - 1},
      {"$0000000000FF", 255},
      {"$100000000", -1},
      {"2147483647", 2147483647},
      {"2147483648", -1},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -1},
      {"00000000002147483647", 2147483647},
      {"99999999999999999999", -1},
      {"12a", -1},
      {"0x1F", -1},
      {"\t5", -1},
      {"+", -1},
      {"-", -1},
      {"$", -1},
      {"-$", -1},
      {"+-5", -1},
      {"--5", -1},
      {"$G", -1},
      {"4 2", -1},
      {"65536", 65536},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToIntDef(S(c.text)), c.value) << '"' << c.text << '"';
}

TEST(StripTest, RemovesOnlyTheCharacterAtItsEnd) {
  EXPECT_EQ(StripLeading("xxabcx", 'x').str(), "abcx");
  EXPECT_EQ(StripLeading("xxx", 'x').str(), "");
  EXPECT_EQ(StripLeading("abc", 'x').str(), "abc");
  EXPECT_EQ(StripLeading("", 'x').str(), "");
  EXPECT_EQ(StripTrailing("xabcxx", 'x').str(), "xabc");
  EXPECT_EQ(StripTrailing("xxx", 'x').str(), "");
  EXPECT_EQ(StripTrailing("abc", 'x').str(), "abc");
  EXPECT_EQ(StripTrailing("", 'x').str(), "");
}

TEST(RemoveCharTest, RemovesEveryOccurrenceKeepingOrder) {
  EXPECT_EQ(RemoveChar(" a b  c ", ' ').str(), "abc");
  EXPECT_EQ(RemoveChar("abc", ' ').str(), "abc");
  EXPECT_EQ(RemoveChar("    ", ' ').str(), "");
  // The length 3 is given because the string would otherwise end at the 00h.
  EXPECT_EQ(RemoveChar(S(std::string("a\0b", 3)), '\0').str(), "ab");
}

TEST(PadTest, PadsCutsAndCapsAtTheCapacity) {
  struct Case {
    const char* text;
    std::int16_t width;
    std::string left;
    std::string right;
  };
  // Text that is too long loses its right end on either side, and a width of zero or less gives
  // nothing. Widths above 255 are cut last: "A" padded on the left to 300 would have its A at
  // place 300, so only 255 spaces remain.
  const Case cases[] = {
      {"7", 3, "  7", "7  "},
      {"AB", 5, "   AB", "AB   "},
      {"ABC", 3, "ABC", "ABC"},
      {"ABCDEF", 4, "ABCD", "ABCD"},
      {"ABCDEF", 0, "", ""},
      {"ABCDEF", -3, "", ""},
      {"", 0, "", ""},
      {"", 2, "  ", "  "},
      {"A", 255, std::string(254, ' ') + "A", "A" + std::string(254, ' ')},
      {"A", 300, std::string(255, ' '), "A" + std::string(254, ' ')},
      {"A", 32767, std::string(255, ' '), "A" + std::string(254, ' ')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadLeft(c.text, ' ', c.width).str(), c.left) << c.text << " / " << c.width;
    EXPECT_EQ(PadRight(c.text, ' ', c.width).str(), c.right) << c.text << " / " << c.width;
  }
  EXPECT_EQ(PadLeft("5", '0', 3).str(), "005");
  EXPECT_EQ(PadRight("5", '.', 3).str(), "5..");
  // Appended to a string near the capacity, the end is cut as in one string.
  const std::string start(250, 'x');
  // 250 + 5 just fits, while 250 + 8 loses three characters: with the padding in front, AB itself
  // and one space go.
  for (std::int16_t width : {5, 8}) {
    for (bool in_front : {true, false}) {
      ShortString to(start);
      AppendPadded(&to, "AB", ' ', width, in_front);
      const std::string padded =
          in_front ? std::string(width - 2, ' ') + "AB" : "AB" + std::string(width - 2, ' ');
      EXPECT_EQ(to.str(), (start + padded).substr(0, 255)) << width << " " << in_front;
    }
  }
}

// Letters after other signs become small, so "J.R. EWING" turns into "J.r. Ewing".
TEST(NameCaseTest, StartsAWordOnlyAfterASpace) {
  struct Case {
    const char* text;
    const char* result;
  };
  const Case cases[] = {
      {"jOHN  sMITH-JONES", "John  Smith-jones"},
      {"o'NEIL", "O'neil"},
      {" bob", " Bob"},
      {"x", "X"},
      {"", ""},
      {"J.R. EWING", "J.r. Ewing"},
      {"1ST \x8EVE", "1st \x8Eve"},
  };
  for (const Case& c : cases) EXPECT_EQ(NameCase(c.text).str(), c.result) << c.text;
}

// The argument has to be read completely before the result is stored over it.
TEST(TextHelpersTest, ResultMayReplaceItsArgument) {
  ShortString s = "abc";
  s = UpperCase(s);
  EXPECT_EQ(s.str(), "ABC");
  s = PadLeft(s, '-', 5);
  EXPECT_EQ(s.str(), "--ABC");
}

}  // namespace
}  // namespace text
