// PipeCodes and the writer on top of the console.
#include "console/pipe_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "fakes/fake_host.h"
#include "support/screen_cell.h"

namespace console {
namespace {

class PipeWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { StartConsole(); }

  // The characters of row 1 up to the cursor.
  static std::string Written() {
    std::string s;
    // The cursor stands one column past the last character, so an untouched console gives an empty
    // string. This holds only while the text stays on row 1 and has not wrapped.
    for (int c = 1; c < TheScreen().cursor_column; ++c) {
      s.push_back(static_cast<char>(testsupport::CellAt(TheScreen(), c, 1).character));
    }
    return s;
  }

  // As a member, the host exists before SetUp starts the console and lasts until the test has
  // ended.
  fakes::FakeHost host;
};

struct PipeCase {
  const char* text;
  std::uint8_t start_attribute;
  const char* written;
  std::uint8_t attribute_after;
};

TEST_F(PipeWriterTest, PipeCodesAndOrdinaryBars) {
  // The low four bits of an attribute are the foreground, the next three the background and the
  // top bit is blink. For |20 on 0x8C, background 4 replaces bits 4 to 6 and leaves the rest:
  // 0xCC. Codes 24 to 29 are swallowed without any effect.
  const PipeCase cases[] = {
      {"", 0x1E, "", 0x1E},
      {"|", 0x07, "|", 0x07},
      {"ab|0", 0x07, "ab|0", 0x07},  // bar and one digit at the end
      {"x|1", 0x07, "x|1", 0x07},
      {"|07", 0x1C, "", 0x17},  // foreground 7, background stays
      {"|16", 0x3A, "", 0x0A},  // background 0
      {"|23", 0x0A, "", 0x7A},  // background 7
      {"|15", 0x8C, "", 0x0F},  // a foreground change clears blink
      {"|20", 0x8C, "", 0xCC},  // a background change keeps blink
      {"|24|25|26|27|28|29", 0x1E, "", 0x1E},
      {"|30", 0x07, "|30", 0x07},  // first digit above 2
      {"|7x", 0x07, "|7x", 0x07},
      {"|0x", 0x07, "|0x", 0x07},
      {"||07x", 0x1C, "|x", 0x17},  // first bar written, code applied
      {"|17|09", 0x07, "", 0x19},
      {"|09|17", 0x07, "", 0x19},
      {"a|12b|17c", 0x07, "abc", 0x1C},
  };
  for (const PipeCase& pc : cases) {
    SCOPED_TRACE(pc.text);
    // Each case needs a new start, since Written counts from column 1 and the attribute of the
    // case before would carry over.
    StartConsole();
    TheScreen().attribute = pc.start_attribute;
    WritePiped(pc.text);
    EXPECT_EQ(Written(), pc.written);
    EXPECT_EQ(CurrentAttribute(), pc.attribute_after);
  }
}

TEST_F(PipeWriterTest, EachCharacterTakesTheColourInForceWhenItIsWritten) {
  // Code 12 sets foreground 0x0C and code 17 adds background 1, giving 0x1C. As |30 is no code,
  // its bar is written as text in that colour.
  WritePiped("a|12b|17c|30");
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 1, 1), (Cell{'a', 0x07}));
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 2, 1), (Cell{'b', 0x0C}));
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 3, 1), (Cell{'c', 0x1C}));
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 4, 1), (Cell{'|', 0x1C}));
}

TEST_F(PipeWriterTest, ControlCharactersFollowTheConsoleRules) {
  // After "xy" the cursor is in column 3; the backspace moves it to 2, so 'z' replaces 'y' and the
  // cursor ends in column 3 again. The colour from |14 lasts across the line break.
  WritePiped("|14abc\r\nxy\bz");
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 1, 2), (Cell{'x', 0x0E}));
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 2, 2), (Cell{'z', 0x0E}));
  EXPECT_EQ(TheScreen().cursor_column, 3);
  EXPECT_EQ(TheScreen().cursor_row, 2);
}

TEST_F(PipeWriterTest, WritePipedAtMovesFirstOrStaysWhenOffTheScreen) {
  // A code takes exactly two digits, so the blank after |15 is text and fills column 22.
  WritePipedAt(22, 7, "|15 42");
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 22, 7), (Cell{' ', 0x0F}));
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 23, 7), (Cell{'4', 0x0F}));
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 24, 7), (Cell{'2', 0x0F}));

  // Each pair has one coordinate just outside 1 to 80 or 1 to 25. When the move is refused, "c"
  // follows "ab" in column 3.
  for (auto [column, row] : {std::pair<int, int>{0, 3}, {81, 3}, {3, 0}, {3, 26}}) {
    StartConsole();
    WritePiped("ab");
    WritePipedAt(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), "c");
    EXPECT_EQ(Written(), "abc") << column << "," << row;
  }
}

}  // namespace
}  // namespace console
