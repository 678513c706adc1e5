// The DOS console's character rules on the screen model.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/screen_cell.h"

namespace console {
namespace {

// Works on a Screen of its own through the functions that take the screen as an argument, so no
// host or started console is needed.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreen(screen); }

  // The view carries its own length, so zero bytes get through, and the cast keeps bytes above
  // 0x7F from turning negative.
  void Put(std::string_view text) {
    for (char c : text) PutCharOn(screen, static_cast<std::uint8_t>(c));
  }
  // Returns the full row with its trailing blanks, so a stray character anywhere in it breaks a
  // comparison. Attributes are not part of the result.
  std::string RowText(int row) const {
    std::string s;
    for (int c = 1; c <= kColumns; ++c)
      s.push_back(static_cast<char>(testsupport::CellAt(screen, c, row).character));
    return s;
  }
  void ExpectCursor(int column, int row) const {
    EXPECT_EQ(screen.cursor_column, column);
    EXPECT_EQ(screen.cursor_row, row);
  }
  static std::string Padded(std::string_view s) {
    std::string row(s);
    row.resize(kColumns, ' ');
    return row;
  }

  Screen screen;
};

TEST_F(ScreenTest, StartsBlankInAttribute07WithTheCursorHome) {
  EXPECT_EQ(screen.attribute, 0x07);
  ExpectCursor(1, 1);
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c)
      ASSERT_EQ(testsupport::CellAt(screen, c, r), (Cell{' ', 0x07}));
  }
  EXPECT_FALSE(screen.touched);
}

TEST_F(ScreenTest, PutsCharactersInTheCurrentAttribute) {
  Put("ab");
  // The new attribute applies only to what is written afterwards; 'a' and 'b' keep 0x07.
  screen.attribute = 0x1E;
  Put("c");
  EXPECT_EQ(testsupport::CellAt(screen, 1, 1), (Cell{'a', 0x07}));
  EXPECT_EQ(testsupport::CellAt(screen, 2, 1), (Cell{'b', 0x07}));
  EXPECT_EQ(testsupport::CellAt(screen, 3, 1), (Cell{'c', 0x1E}));
  ExpectCursor(4, 1);
  EXPECT_TRUE(screen.changed);
}

TEST_F(ScreenTest, CarriageReturnLineFeedBackspaceAndBell) {
  Put("abc\r");
  ExpectCursor(1, 1);
  Put("\n");
  ExpectCursor(1, 2);
  Put("xyz\n");
  ExpectCursor(4, 3);  // a line feed keeps the column
  Put("\b\b");
  ExpectCursor(2, 3);
  Put("\r\b");
  ExpectCursor(1, 3);  // no backspace past column 1
  Put("\a");
  ExpectCursor(1, 3);  // a bell neither moves nor writes
  // Row 3 received only backspaces, a carriage return and a bell, so a blank row proves that none
  // of them left a glyph.
  EXPECT_EQ(RowText(3), Padded(""));
  EXPECT_EQ(RowText(1), Padded("abc"));
  EXPECT_EQ(RowText(2), Padded("xyz"));
}

TEST_F(ScreenTest, OtherControlBytesAreGlyphsInTheirCells) {
  // The length is given because the text begins with a zero byte, where a plain C string would end
  // at once.
  Put(std::string_view("\x00\x01\x1b\x0c\x7f", 5));
  EXPECT_EQ(RowText(1), Padded(std::string_view("\x00\x01\x1b\x0c\x7f", 5)));
  ExpectCursor(6, 1);
}

TEST_F(ScreenTest, WrapsAtOnceFromTheLastColumn) {
  Put(std::string(79, 'x'));
  ExpectCursor(80, 1);
  Put("y");
  ExpectCursor(1, 2);  // the wrap does not wait for the next character
  // 80 visible characters and then CR LF leave one empty row below.
  Put("\r\nz");
  EXPECT_EQ(RowText(1), std::string(79, 'x') + "y");
  EXPECT_EQ(RowText(2), Padded(""));
  EXPECT_EQ(RowText(3), Padded("z"));
}

TEST_F(ScreenTest, LineFeedOnTheBottomRowScrollsInABlankRowOfTheCurrentAttribute) {
  // Marks the 25 rows with 'A' to 'Y'. The last row gets no line feed, which would scroll the
  // screen before the step under test.
  for (int r = 1; r <= kRows; ++r) {
    Put(std::string(1, static_cast<char>('A' + r - 1)));
    if (r < kRows) Put("\r\n");
  }
  screen.attribute = 0x4E;
  Put("\n");
  // The cursor was in column 2 after the 'Y', and scrolling keeps the column as any line feed
  // does.
  ExpectCursor(2, kRows);
  EXPECT_EQ(RowText(1), Padded("B"));
  EXPECT_EQ(RowText(kRows - 1), Padded("Y"));
  for (int c = 1; c <= kColumns; ++c)
    ASSERT_EQ(testsupport::CellAt(screen, c, kRows), (Cell{' ', 0x4E}));
  // The row pushed off the top is kept in the history, not lost.
  ASSERT_EQ(screen.scrolled_off.size(), 1);
  EXPECT_EQ(screen.scrolled_off[0][0].character, 'A');
}

TEST_F(ScreenTest, WritingPastTheBottomRightCornerScrolls) {
  screen.cursor_row = kRows;
  Put("top");
  // Placing the cursor by hand avoids filling the row. The '!' lands in column 80 and wraps at
  // once; with no row below, the screen scrolls and the finished row moves up to kRows - 1.
  screen.cursor_column = kColumns;
  screen.cursor_row = kRows;
  Put("!");
  ExpectCursor(1, kRows);
  EXPECT_EQ(RowText(kRows - 1), Padded("top").substr(0, 79) + "!");
  EXPECT_EQ(RowText(kRows), Padded(""));
}

TEST_F(ScreenTest, GotoXYIgnoresPositionsOffTheScreen) {
  // A start away from every edge tells a refused move from one that is clamped to the border or
  // sent home.
  GotoXYOn(screen, 22, 7);
  ExpectCursor(22, 7);
  for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, -1}}) {
    GotoXYOn(screen, column, row);
    ExpectCursor(22, 7);
  }
  // The limits are inclusive: column 80 and row 25 are still on the screen.
  GotoXYOn(screen, 80, 25);
  ExpectCursor(80, 25);
}

TEST_F(ScreenTest, ClearScreenBlanksInTheCurrentAttributeAndHomesTheCursor) {
  // The text and the moved cursor give the clear something to undo, and the attribute set after
  // the text shows that old cells are recoloured too.
  Put("text");
  screen.attribute = 0x1F;
  GotoXYOn(screen, 10, 10);
  ClearScreenOn(screen);
  ExpectCursor(1, 1);
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c)
      ASSERT_EQ(testsupport::CellAt(screen, c, r), (Cell{' ', 0x1F}));
  }
}

TEST_F(ScreenTest, PokeCellWritesOneCellAndLeavesTheCursor) {
  // Offsets count cells from 0, row by row: 81 is 1 * 80 + 1, so column 2 of row 2, and 1999 is 24
  // * 80 + 79, the bottom right corner.
  PokeCellOn(screen, 0, Cell{'a', 0x01});
  PokeCellOn(screen, 81, Cell{'b', 0x02});
  PokeCellOn(screen, 1999, Cell{'c', 0x03});
  PokeCellOn(screen, 2000, Cell{'d', 0x04});  // past the screen: ignored
  PokeCellOn(screen, -1, Cell{'e', 0x05});
  EXPECT_EQ(testsupport::CellAt(screen, 1, 1), (Cell{'a', 0x01}));
  EXPECT_EQ(testsupport::CellAt(screen, 2, 2), (Cell{'b', 0x02}));
  EXPECT_EQ(testsupport::CellAt(screen, 80, 25), (Cell{'c', 0x03}));
  ExpectCursor(1, 1);
}

TEST_F(ScreenTest, HistoryKeepsOnlyTheNewestRows) {
  // With the cursor on the bottom row, every line feed scrolls one row into the history.
  screen.cursor_row = kRows;
  const int scrolls = kHistoryRows + 5;
  for (int i = 0; i < scrolls; ++i) {
    // Numbers the top row just before it scrolls off, so each kept row tells which scroll it came
    // from. The remainder keeps the number within a byte.
    screen.rows[0][0].character = static_cast<std::uint8_t>(i % 256);
    Put("\n");
  }
  ASSERT_EQ(screen.scrolled_off.size(), kHistoryRows);
  // Oldest kept first: the first five are gone.
  EXPECT_EQ(screen.scrolled_off[0][0].character, 5);
  // The newest row is last and carries the number of the final pass.
  EXPECT_EQ(screen.scrolled_off[kHistoryRows - 1][0].character, (scrolls - 1) % 256);
}

}  // namespace
}  // namespace console
