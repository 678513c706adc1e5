// The bytes that draw the screen model on a terminal.
#include "console/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace console {
namespace {

Frame BlankFrame(std::uint8_t attribute = 0x07) {
  Frame frame;
  for (Row& row : frame) row.fill(Cell{' ', attribute});
  return frame;
}

std::string Render(const Frame* previous, const Frame& current, bool colour = true) {
  std::string out;
  RenderFrame(previous, current, RenderOptions{colour}, &out);
  return out;
}

TEST(TerminalRendererTest, DosColoursMapToAnsiSgr) {
  // DOS order: black blue green cyan red magenta brown lightgrey, then bright.
  const int expected_fg[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int c = 0; c < 16; ++c)
    EXPECT_EQ(ForegroundSgr(static_cast<std::uint8_t>(c)), expected_fg[c]);
  const int expected_bg[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  for (int c = 0; c < 8; ++c)
    EXPECT_EQ(BackgroundSgr(static_cast<std::uint8_t>(c)), expected_bg[c]);
}

TEST(TerminalRendererTest, FirstFrameHidesTheCursorClearsAndDrawsEveryCell) {
  Frame frame = BlankFrame();
  frame[0][0] = Cell{'H', 0x07};
  frame[24][79] = Cell{'Z', 0x1F};
  const std::string out = Render(nullptr, frame);
  // Attribute 07h is light grey on black, never the terminal's defaults.
  const std::string start = "\x1b[?25l\x1b[2J\x1b[1;1H\x1b[0;37;40mH ";
  EXPECT_EQ(out.substr(0, start.size()), start);
  // Each row is addressed and then drawn in full, with no colour repeated.
  const std::string row2 = "\x1b[2;1H" + std::string(80, ' ') + "\x1b[3;1H";
  EXPECT_NE(out.find(row2), std::string::npos);
  const std::string end = "\x1b[25;1H" + std::string(79, ' ') + "\x1b[97;44mZ";
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_EQ(out.find("\x1b[0;37;40m", start.size()), std::string::npos);
}

TEST(TerminalRendererTest, OnlyChangedCellsAreSentEachRunAddressedOnce) {
  const Frame before = BlankFrame();
  Frame after = before;
  after[6][21] = Cell{'4', 0x0F};
  after[6][22] = Cell{'2', 0x0F};
  after[6][24] = Cell{'%', 0x0F};
  after[9][79] = Cell{'x', 0x0F};
  EXPECT_EQ(Render(&before, after), "\x1b[7;22H\x1b[0;97;40m42\x1b[7;25H%\x1b[10;80Hx");
  EXPECT_EQ(Render(&after, after), "");
}

TEST(TerminalRendererTest, ColourChangesSendOnlyWhatChanged) {
  const Frame before = BlankFrame();
  Frame after = before;
  after[0][0] = Cell{'a', 0x0E};  // first colour of the draw: in full
  after[0][1] = Cell{'b', 0x0C};  // foreground only
  after[0][2] = Cell{'c', 0x4C};  // background only
  after[0][3] = Cell{'d', 0x17};  // both
  after[0][4] = Cell{'e', 0x97};  // blink is not shown: no change
  EXPECT_EQ(Render(&before, after), "\x1b[1;1H\x1b[0;93;40ma\x1b[91mb\x1b[41mc\x1b[37;44mde");
}

TEST(TerminalRendererTest, TextNeverReachesTheTerminalRaw) {
  const Frame before = BlankFrame();
  Frame after = before;
  const std::uint8_t hostile[] = {0x1B, '[', '2', 'J', 0x07, 0x00, 0x9B, 0x0D, 0x0A};
  for (int i = 0; i < 9; ++i) after[0][i] = Cell{hostile[i], 0x07};
  const std::string out = Render(&before, after);
  EXPECT_EQ(out,
            "\x1b[1;1H\x1b[0;37;40m"
            "\u2190[2J\u2022 \u00A2\u266A\u25D9");
  // The only ESC bytes are the renderer's own two sequences.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\x1b'), 2);
}

TEST(TerminalRendererTest, NoColourSendsGlyphsWithoutSgr) {
  Frame after = BlankFrame();
  after[2][3] = Cell{0xDB, 0x1F};
  const std::string first = Render(nullptr, after, false);
  EXPECT_EQ(first.find('m'), std::string::npos);
  EXPECT_TRUE(first.starts_with("\x1b[?25l\x1b[2J\x1b[1;1H"));
  Frame later = after;
  later[2][4] = Cell{0xB0, 0x4E};
  EXPECT_EQ(Render(&after, later, false), "\x1b[3;5H\u2591");
}

TEST(TerminalRendererTest, StopResetsColoursPlacesAndShowsTheCursor) {
  std::string out;
  RenderStop(1, 19, RenderOptions{true}, &out);
  EXPECT_EQ(out, "\x1b[0m\x1b[19;1H\x1b[?25h");
  out.clear();
  RenderStop(7, 25, RenderOptions{false}, &out);
  EXPECT_EQ(out, "\x1b[25;7H\x1b[?25h");
}

}  // namespace
}  // namespace console
