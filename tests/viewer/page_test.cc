// The page lays a text out exactly as the console does, with the rows the
// console scrolls off handed on instead of lost, whatever the pieces the
// text comes in.
#include "viewer/page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/pipe_writer.h"
#include "fakes/fake_host.h"

namespace viewer {
namespace {

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string NumberedLines(int n, std::string_view line_end) {
  std::string out;
  for (int i = 1; i <= n; ++i)
    out += "|1" + std::to_string(i % 6) + "line " + std::to_string(i) + std::string(line_end);
  return out;
}

// Keeps every row handed on.
struct Collected : RowSink {
  void TakeRow(const console::Row& row) override { rows.push_back(row); }
  std::vector<console::Row> rows;
};

Collected LaidOut(std::string_view text) {
  Collected page;
  PageLayout layout(&page);
  layout.Write(text);
  layout.Finish();
  return page;
}

struct LayoutCase {
  const char* name;
  std::string text;
};

class PageMatchesConsoleTest : public ::testing::TestWithParam<LayoutCase> {
 protected:
  fakes::FakeHost host;
};

// The console's writer takes at most 255 bytes at a time: the text goes to
// it in pieces cut after line feeds (no PipeCode spans one), as a board's
// lines would.
void WriteOnConsole(std::string_view text) {
  while (!text.empty()) {
    std::size_t cut = text.find('\n');
    cut = cut == std::string_view::npos ? text.size() : cut + 1;
    cut = std::min<std::size_t>(cut, 255);
    console::WritePiped(text.substr(0, cut));
    text.remove_prefix(cut);
  }
}

TEST_P(PageMatchesConsoleTest, RowsAreTheScrolledOffRowsThenTheScreen) {
  const std::string& text = GetParam().text;
  console::StartConsole();
  WriteOnConsole(text);
  const console::Screen& screen = console::TheScreen();
  ASSERT_LT(screen.scrolled_off.size(), console::kHistoryRows);

  Collected page;
  PageLayout layout(&page);
  layout.Write(text);
  layout.Finish();
  const std::size_t cursor_row = layout.cursor_row();
  const int cursor_column = layout.cursor_column();
  EXPECT_EQ(layout.attribute(), screen.attribute);

  ASSERT_EQ(page.rows.size(),
            static_cast<std::size_t>(screen.scrolled_off.size() + console::kRows));
  EXPECT_EQ(layout.RowCount(), page.rows.size());
  for (int i = 0; i < screen.scrolled_off.size(); ++i) {
    ASSERT_EQ(page.rows[i], screen.scrolled_off[i]) << "scrolled-off row " << i;
  }
  for (int r = 0; r < console::kRows; ++r) {
    ASSERT_EQ(page.rows[screen.scrolled_off.size() + r], screen.rows[r]) << "screen row " << r + 1;
  }
  EXPECT_EQ(cursor_column, screen.cursor_column);
  EXPECT_EQ(cursor_row,
            static_cast<std::size_t>(screen.scrolled_off.size() + screen.cursor_row - 1));
}

// Read a piece at a time, a PipeCode may be cut anywhere: every cut gives
// the rows of the whole text.
TEST_P(PageMatchesConsoleTest, AnyCutIntoTwoPiecesLaysOutTheSame) {
  const std::string& text = GetParam().text;
  const std::vector<console::Row> whole = LaidOut(text).rows;
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    Collected page;
    PageLayout layout(&page);
    layout.Write(std::string_view(text).substr(0, cut));
    layout.Write(std::string_view(text).substr(cut));
    layout.Finish();
    ASSERT_EQ(page.rows, whole) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PageMatchesConsoleTest,
    ::testing::Values(
        LayoutCase{"Empty", ""}, LayoutCase{"ShortLines", "|09Hello\r\n|15world\r\n"},
        LayoutCase{"ExactlyEightyThenCrLf", "|01" + Repeat("\xc4", 80) + "\r\nnext\r\n"},
        LayoutCase{"LongLineWraps", Repeat("0123456789", 23) + "\r\n"},
        LayoutCase{"SixtyLinesScroll", NumberedLines(60, "\r\n")},
        LayoutCase{"BackgroundBroughtInByScrolling", NumberedLines(30, "\r\n") + "|17\r\n\r\n|16x"},
        LayoutCase{"LoneLineFeedsStaircase", "ab\ncd\nef\n"},
        LayoutCase{"CarriageReturnAndBackspaceOverwrite", "abcdef\rXY\b\bZ\x07!\r\n"},
        LayoutCase{"PipeCodesAndBars", "||07x|3|30|24|2y|12\r\n|"},
        LayoutCase{"BarsBeforeTheEnd", "|1"}, LayoutCase{"BarDigitBar", "|2|1|11x|0a"},
        LayoutCase{"ControlGlyphs", std::string("\x01\x02\x1b[31m\x00\x7f\xff", 9) + "\r\n"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(PageTest, TheTextEndsAtTheFirst1Ah) {
  Collected page;
  PageLayout layout(&page);
  layout.Write("|1");
  layout.Write("\x1a|12after the end");
  layout.Write("\r\nmore");
  layout.Finish();
  EXPECT_EQ(page.rows, LaidOut("|1").rows);
  EXPECT_EQ(page.rows[0][0], (console::Cell{'|', 0x07}));
}

TEST(PageTest, RowsTheCursorLeftAreHandedOnAtOnce) {
  Collected page;
  PageLayout layout(&page);
  layout.Write(NumberedLines(100, "\r\n"));
  // Only the cursor's row is open; the 100 above it are final.
  EXPECT_EQ(page.rows.size(), 100u);
  EXPECT_EQ(layout.RowCount(), 101u);
  layout.Finish();
  EXPECT_EQ(page.rows.size(), 101u);
}

TEST(PageTest, GrowsPastTheScreenBlankInTheCurrentAttribute) {
  Collected page;
  PageLayout layout(&page);
  layout.Write(NumberedLines(25, "\r\n") + "|20");
  EXPECT_EQ(layout.RowCount(), 26u);  // the 25th line end brings in row 26
  layout.Write("\n");
  EXPECT_EQ(layout.RowCount(), 27u);
  EXPECT_EQ(layout.cursor_row(), 26u);
  layout.Finish();
  ASSERT_EQ(page.rows.size(), 27u);
  EXPECT_EQ(page.rows[25][0], (console::Cell{' ', 0x0B}));  // |11 of line 25
  EXPECT_EQ(page.rows[26][79], (console::Cell{' ', 0x4B}));
}

}  // namespace
}  // namespace viewer
