// The built-in help screen image, row by row.
#include "console/help_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "console/console.h"
#include "fakes/fake_host.h"
#include "support/screen_cell.h"

namespace console {
namespace {

// The parentheses matter: with braces, the two arguments would be taken as a list of two
// characters.
std::string Times(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }

// Rows count from 1 but the image is a flat array from 0, 80 cells to a row. Row 17 thus starts at
// (17 - 1) * 80 = 1280 and ends at cell 1359.
std::string RowChars(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) {
    s.push_back(
        static_cast<char>(HelpScreenCells[static_cast<std::size_t>((row - 1) * 80 + c)].character));
  }
  return s;
}

// Attributes as one letter per cell, so a row reads at a glance.
const std::map<char, std::uint8_t> kLegend = {
    {'1', 0x01}, {'3', 0x03}, {'7', 0x07}, {'8', 0x08}, {'9', 0x09},
    {'b', 0x0B}, {'f', 0x0F}, {'G', 0x17}, {'N', 0x19}, {'W', 0x1F},
};

std::string RowAttributes(int row) {
  std::string s;
  for (int c = 0; c < 80; ++c) {
    const std::uint8_t a = HelpScreenCells[static_cast<std::size_t>((row - 1) * 80 + c)].attribute;
    // An attribute outside the legend stays '?', a letter that no expected row uses, so it shows
    // up as a mismatch.
    char letter = '?';
    for (const auto& [l, value] : kLegend) {
      if (value == a) letter = l;
    }
    s.push_back(letter);
  }
  return s;
}

// Pads with blanks on the right, but also cuts text longer than the width without a sign, so the
// length checks in the test cannot reveal an expected text that is too long.
std::string Fit(const std::string& s, int width) {
  std::string out = s;
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

TEST(HelpScreenTest, RowsMatchTheLayout) {
  struct Expected {
    int row;
    std::string chars;
    std::string attributes;
  };
  const std::string title = "TNBUL v1.00 - Tarnovel Top Users Bulletin Generator";
  // The parts of each string add up to 80 columns: row 6 has 2 + 10 + 18 + 50 attributes. In the
  // texts, the space after an escape such as \xB2 also ends it, since a hex escape runs on through
  // any hex digits that follow.
  const Expected rows[] = {
      {1, Times(80, '\xDC'), Times(79, '9') + "1"},
      {2, "\xB2 " + Fit(title, 77) + "\xDB", "NN" + Times(77, 'W') + "8"},
      {3, "\xB1 " + Fit(kNoticeLine, 77) + "\xDB", Times(79, 'N') + "8"},
      {4, "\xB0 " + Fit(kContactLine, 77) + "\xDB", "NN" + Times(77, 'G') + "8"},
      {5, Times(80, '\xDF'), "1" + Times(79, '8')},
      {6, Fit("\xFE Syntax  - TNBUL.EXE <config>", 80),
       "99" + Times(10, 'b') + Times(18, '3') + Times(50, 'f')},
      {7, Fit("\xFE Notes   -", 80), "99" + Times(9, 'b') + Times(69, 'f')},
      {8, Times(80, ' '), Times(80, 'f')},
      {9, Fit("  The <config> parameter specifies the filename of an ASCII text file", 80),
       "bb" + Times(67, '7') + Times(11, 'f')},
      {10, Fit("  in the format:", 80), Times(16, '7') + Times(64, 'f')},
      {11, Times(80, ' '), Times(80, 'f')},
      {12, Fit("     Line1:  ACS required for a user to be included in bulletin(s)", 80),
       Times(13, 'f') + Times(53, '7') + Times(14, 'f')},
      {13, Fit("     Line2:  path to TARNOVEL.DAT (or blank)", 80),
       Times(13, 'f') + Times(31, '7') + Times(36, 'f')},
      {14, Fit("     Line3:  <template file 1> <output file 1>", 80),
       Times(13, 'f') + Times(33, '7') + Times(34, 'f')},
      {15, Fit("     ...", 80), Times(80, 'f')},
      {16, Fit("     Line#:  <template file #> <output file #>", 80),
       Times(13, 'f') + Times(33, '7') + Times(34, 'f')},
      {17, Times(80, ' '), Times(80, 'f')},
  };
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.row);
    // These two checks test the table itself, so a miscounted run of attributes is reported as
    // such and not as a difference in the image.
    ASSERT_EQ(e.chars.size(), 80u);
    ASSERT_EQ(e.attributes.size(), 80u);
    EXPECT_EQ(RowChars(e.row), e.chars);
    EXPECT_EQ(RowAttributes(e.row), e.attributes);
  }
}

TEST(HelpScreenTest, ShowHelpScreenWritesRows1To17AndLeavesTheRestAndTheCursor) {
  fakes::FakeHost host;
  StartConsole();
  // Offset 17 * 80 = 1360 is the first cell after the 17 rows of the image, so a copy that runs
  // one cell too far overwrites this marker.
  PokeCellOn(TheScreen(), 17 * 80, Cell{'x', 0x4E});  // column 1, row 18
  // A position away from the home corner tells a cursor left alone from one reset to column 1, row
  // 1.
  GotoXY(7, 20);
  ShowHelpScreen();
  for (int row = 1; row <= 17; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(testsupport::CellAt(TheScreen(), column, row),
                HelpScreenCells[static_cast<std::size_t>((row - 1) * 80 + column - 1)])
          << "column " << column << ", row " << row;
    }
  }
  // The parentheses around the Cell keep the macro from splitting its braces at the comma.
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 1, 18), (Cell{'x', 0x4E}));
  EXPECT_EQ(TheScreen().cursor_column, 7);
  EXPECT_EQ(TheScreen().cursor_row, 20);
  EXPECT_TRUE(TheScreen().changed);
}

}  // namespace
}  // namespace console
