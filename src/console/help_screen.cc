#include "console/help_screen.h"

#include <string_view>

#include "console/console.h"

namespace console {

// Constant here (the header declares them extern), so the image below is
// built from them at compile time, and the span check proves they fit.
constexpr char kNoticeLine[] =
    "Ranks the board's users in nine top-50 tables and writes bulletins from them.";
constexpr char kContactLine[] =
    "Report problems and suggestions as described in the project's README.";

namespace {

// One run of cells in a row: the text from the first column on, the rest of
// the run filled with `fill`, all in one attribute. Columns are 1-based and
// inclusive.
struct Span {
  int row;
  int first;
  int last;
  std::string_view text;
  std::uint8_t attribute;
  char fill = ' ';
};

constexpr std::string_view kTitle = "TNBUL v1.00 - Tarnovel Top Users Bulletin Generator";

constexpr Span kSpans[] = {
    {1, 1, 79, "", 0x09, '\xDC'},
    {1, 80, 80, "\xDC", 0x01},
    {2, 1, 2, "\xB2 ", 0x19},
    {2, 3, 79, kTitle, 0x1F},
    {2, 80, 80, "\xDB", 0x08},
    {3, 1, 2, "\xB1 ", 0x19},
    {3, 3, 79, kNoticeLine, 0x19},
    {3, 80, 80, "\xDB", 0x08},
    {4, 1, 2, "\xB0 ", 0x19},
    {4, 3, 79, kContactLine, 0x17},
    {4, 80, 80, "\xDB", 0x08},
    {5, 1, 1, "\xDF", 0x01},
    {5, 2, 80, "", 0x08, '\xDF'},
    {6, 1, 2, "\xFE ", 0x09},
    {6, 3, 12, "Syntax  - ", 0x0B},
    {6, 13, 30, "TNBUL.EXE <config>", 0x03},
    {6, 31, 80, "", 0x0F},
    {7, 1, 2, "\xFE ", 0x09},
    {7, 3, 11, "Notes   -", 0x0B},
    {7, 12, 80, "", 0x0F},
    {8, 1, 80, "", 0x0F},
    {9, 1, 2, "", 0x0B},
    {9, 3, 69, "The <config> parameter specifies the filename of an ASCII text file", 0x07},
    {9, 70, 80, "", 0x0F},
    {10, 1, 16, "  in the format:", 0x07},
    {10, 17, 80, "", 0x0F},
    {11, 1, 80, "", 0x0F},
    {12, 1, 13, "     Line1:  ", 0x0F},
    {12, 14, 66, "ACS required for a user to be included in bulletin(s)", 0x07},
    {12, 67, 80, "", 0x0F},
    {13, 1, 13, "     Line2:  ", 0x0F},
    {13, 14, 44, "path to TARNOVEL.DAT (or blank)", 0x07},
    {13, 45, 80, "", 0x0F},
    {14, 1, 13, "     Line3:  ", 0x0F},
    {14, 14, 46, "<template file 1> <output file 1>", 0x07},
    {14, 47, 80, "", 0x0F},
    {15, 1, 80, "     ...", 0x0F},
    {16, 1, 13, "     Line#:  ", 0x0F},
    {16, 14, 46, "<template file #> <output file #>", 0x07},
    {16, 47, 80, "", 0x0F},
    {17, 1, 80, "", 0x0F},
};

using Cells = std::array<Cell, kColumns * kHelpScreenRows>;

// Fixed-width texts fill their runs exactly; the title and the two box lines
// are followed by spaces.
constexpr bool SpansAreSound() {
  int covered[kHelpScreenRows][kColumns] = {};
  for (const Span& span : kSpans) {
    if (span.row < 1 || span.row > kHelpScreenRows) return false;
    if (span.first < 1 || span.last > kColumns) return false;
    if (span.first > span.last) return false;
    if (static_cast<int>(span.text.size()) > span.last - span.first + 1) return false;
    for (int c = span.first; c <= span.last; ++c) ++covered[span.row - 1][c - 1];
  }
  for (const auto& row : covered) {
    for (int count : row) {
      if (count != 1) return false;
    }
  }
  return true;
}
static_assert(SpansAreSound(), "every cell of the help screen is given exactly once");

constexpr Cells BuildCells() {
  Cells cells{};
  for (const Span& span : kSpans) {
    for (int c = span.first; c <= span.last; ++c) {
      const std::size_t i = static_cast<std::size_t>(c - span.first);
      const char ch = i < span.text.size() ? span.text[i] : span.fill;
      cells[static_cast<std::size_t>(kColumns * (span.row - 1) + c - 1)] =
          Cell{static_cast<std::uint8_t>(ch), span.attribute};
    }
  }
  return cells;
}

}  // namespace

constexpr Cells HelpScreenCells = BuildCells();

void ShowHelpScreen() {
  Screen& screen = TheScreen();
  for (int i = 0; i < kColumns * kHelpScreenRows; ++i) {
    PokeCellOn(screen, i, HelpScreenCells[static_cast<std::size_t>(i)]);
  }
}

}  // namespace console
