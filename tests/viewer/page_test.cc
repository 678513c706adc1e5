// The page lays a text out exactly as the console does, with the rows the
// console scrolls off kept instead of lost.
#include "viewer/page.h"

#include <gtest/gtest.h>

#include <string>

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

  Page page;
  StartPage(page);
  WritePipedOnPage(page, text);

  ASSERT_EQ(page.rows.size(),
            static_cast<std::size_t>(screen.scrolled_off.size() + console::kRows));
  for (int i = 0; i < screen.scrolled_off.size(); ++i) {
    ASSERT_EQ(page.rows[i], screen.scrolled_off[i]) << "scrolled-off row " << i;
  }
  for (int r = 0; r < console::kRows; ++r) {
    ASSERT_EQ(page.rows[screen.scrolled_off.size() + r], screen.rows[r]) << "screen row " << r + 1;
  }
  EXPECT_EQ(page.cursor_column, screen.cursor_column);
  EXPECT_EQ(page.cursor_row,
            static_cast<std::size_t>(screen.scrolled_off.size() + screen.cursor_row - 1));
  EXPECT_EQ(page.attribute, screen.attribute);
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
        LayoutCase{"ControlGlyphs", std::string("\x01\x02\x1b[31m\x00\x7f\xff", 9) + "\r\n"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(PageTest, ShownRowsEndAtTheLastRowThatShowsSomething) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::size_t shown;
  };
  const Case cases[] = {
      {"", 0},
      {"one\r\n", 1},
      {"one\r\n\r\n\r\n", 1},
      {"\r\n\r\nthird\r\n", 3},
      {"a\r\n|17 \r\n", 2},             // a blank on blue shows
      {"a\r\n|12\x00 \r\n"s, 1},        // 00h is a blank; a foreground alone shows nothing
      {NumberedLines(30, "\r\n"), 30},  // past the screen
  };
  for (const Case& c : cases) {
    Page page;
    StartPage(page);
    WritePipedOnPage(page, c.text);
    EXPECT_EQ(ShownRowCount(page), c.shown) << c.text;
  }
}

TEST(PageTest, GrowsPastTheScreenBlankInTheCurrentAttribute) {
  Page page;
  StartPage(page);
  WritePipedOnPage(page, NumberedLines(25, "\r\n") + "|20");
  ASSERT_EQ(page.rows.size(), 26u);                         // the 25th line end brings in row 26
  EXPECT_EQ(page.rows[25][0], (console::Cell{' ', 0x0B}));  // |11 of line 25
  WritePipedOnPage(page, "\n");
  ASSERT_EQ(page.rows.size(), 27u);
  EXPECT_EQ(page.rows[26][79], (console::Cell{' ', 0x4B}));
  EXPECT_EQ(page.cursor_row, 26u);
}

}  // namespace
}  // namespace viewer
