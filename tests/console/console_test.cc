// The console on a host: pacing of terminal draws, the final flush, the
// transcript off a terminal, NO_COLOR and the keyboard break.
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/pipe_writer.h"
#include "fakes/fake_host.h"
#include "support/screen_cell.h"

namespace console {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // Starts the console and lets the first drawing interval pass, so the
  // next write is drawn at once.
  void Start(bool terminal) {
    host.process.is_terminal = terminal;
    StartConsole();
    if (terminal) host.clock.millis += kDrawIntervalMillis;
  }
  std::string TakeOutput() {
    std::string out;
    out.swap(host.process.stdout_bytes);
    return out;
  }

  fakes::FakeHost host;
};

TEST_F(ConsoleTest, TerminalDrawsAtMostEvery30MsFromTheStart) {
  host.process.is_terminal = true;
  host.clock.millis = 970;
  StartConsole();
  WritePiped("a");
  EXPECT_EQ(TakeOutput(), "");  // even the first frame waits its interval

  host.clock.millis = 999;
  WritePiped("|07");
  EXPECT_EQ(TakeOutput(), "");
  host.clock.millis = 1000;
  WritePiped("|07");  // a write that puts no character draws what is due
  const std::string first = TakeOutput();
  EXPECT_EQ(first.substr(0, 10), "\x1b[?25l\x1b[2J");
  EXPECT_NE(first.find("\x1b[1;1H\x1b[0;37;40ma"), std::string::npos);

  host.clock.millis = 1029;
  WritePiped("b");
  WritePiped("c");
  EXPECT_EQ(TakeOutput(), "");  // too soon: the model holds it

  host.clock.millis = 1030;
  WritePiped("d");
  EXPECT_EQ(TakeOutput(), "\x1b[1;2H\x1b[0;37;40mbcd");

  host.clock.millis = 2000;
  WritePiped("");  // nothing changed, nothing sent
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(ConsoleTest, ProgressRewrittenManyTimesCostsOneDrawPerInterval) {
  Start(true);
  WritePiped("x");
  TakeOutput();
  for (int i = 0; i < 65535; ++i) {
    WritePipedAt(22, 7, i % 2 == 0 ? "|15 50" : "|15 51");
  }
  EXPECT_EQ(TakeOutput(), "");  // the clock never moved
  FlushConsole();
  EXPECT_EQ(TakeOutput(), "\x1b[7;22H\x1b[0;97;40m 50");
}

TEST_F(ConsoleTest, StopFlushesResetsAndLeavesTheCursorBelowTheText) {
  Start(true);
  WritePiped("one\r\n");
  TakeOutput();
  host.clock.millis = 5;
  WritePiped("|10two\r\n");
  StopConsole();
  EXPECT_EQ(TakeOutput(), "\x1b[2;1H\x1b[0;92;40mtwo\x1b[0m\x1b[3;1H\x1b[?25h");
  StopConsole();  // only the first call does anything
  WritePiped("late");
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(ConsoleTest, AnUnwrittenConsoleLeavesTheTerminalAlone) {
  Start(true);
  StopConsole();
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(ConsoleTest, BellBeepsOnATerminalWithTheNextDraw) {
  Start(true);
  WritePiped("\a");
  const std::string out = TakeOutput();
  EXPECT_EQ(out.back(), '\a');
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 1);
}

TEST_F(ConsoleTest, NoColorDrawsGlyphsWithoutColours) {
  host.environment.variables["NO_COLOR"] = "1";
  Start(true);
  WritePiped("|12\xFE");
  StopConsole();
  const std::string out = TakeOutput();
  EXPECT_NE(out.find("\x1b[1;1H\u25A0"), std::string::npos);
  EXPECT_EQ(out.find("m"), std::string::npos);
  EXPECT_TRUE(out.ends_with("\x1b[1;2H\x1b[?25h"));
}

// The Windows console keeps cells: it gets glyphs and DOS attribute bytes
// and the cursor, never a terminal sequence.
TEST_F(ConsoleTest, ACellConsoleIsGivenCellsNotSequences) {
  struct Case {
    const char* no_color;
    bool colour;
  } cases[] = {{nullptr, true}, {"1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no_color == nullptr ? "colours" : "NO_COLOR");
    if (c.no_color != nullptr) host.environment.variables["NO_COLOR"] = c.no_color;
    host.terminal.cell_console = true;
    host.terminal.cell_draws = 0;
    Start(true);
    WritePiped("|12|17\xFEx\r\n\a");
    StopConsole();
    EXPECT_EQ(TakeOutput(), "\a");  // the bell, and nothing else
    ASSERT_EQ(host.terminal.cell_draws, 1);
    ASSERT_EQ(host.terminal.shown_cells.size(), static_cast<std::size_t>(kColumns * kRows));
    EXPECT_EQ(host.terminal.shown_columns, kColumns);
    EXPECT_EQ(host.terminal.shown_cells[0].glyph, u'\u25A0');
    EXPECT_EQ(host.terminal.shown_cells[0].attribute, 0x1C);
    EXPECT_EQ(host.terminal.shown_cells[1].glyph, u'x');
    EXPECT_EQ(host.terminal.shown_cells[kColumns].glyph, u' ');
    EXPECT_EQ(host.terminal.shown_cells[kColumns].attribute, 0x07);
    EXPECT_EQ(host.terminal.shown_cursor_column, 1);
    EXPECT_EQ(host.terminal.shown_cursor_row, 2);
    EXPECT_EQ(host.terminal.shown_in_colour, c.colour);
  }
}

TEST_F(ConsoleTest, ADumbTerminalGetsTheTranscript) {
  host.environment.variables["TERM"] = "dumb";
  Start(true);
  WritePiped("|12plain");
  StopConsole();
  EXPECT_EQ(TakeOutput(), "plain\n");
}

TEST_F(ConsoleTest, AnEmptyNoColorStillAllowsColours) {
  host.environment.variables["NO_COLOR"] = "";
  Start(true);
  WritePiped("a");
  EXPECT_NE(TakeOutput().find("\x1b[0;37;40m"), std::string::npos);
}

TEST_F(ConsoleTest, OffATerminalNothingIsDrawnUntilTheTranscript) {
  Start(false);
  host.clock.auto_advance_millis = 100;
  WritePiped("|14\xFE title   \r\n\r\n\x1b[31mred\r\n");
  FlushConsole();
  EXPECT_EQ(TakeOutput(), "");
  StopConsole();
  // Trailing blanks cut, the empty row kept, trailing empty rows dropped,
  // the ESC byte as its glyph.
  EXPECT_EQ(TakeOutput(), "\u25A0 title\n\n\u2190[31mred\n");
  EXPECT_EQ(host.clock.millis, 0u);  // no clock reads off a terminal
}

TEST_F(ConsoleTest, TranscriptStartsWithTheRowsThatScrolledOff) {
  Start(false);
  for (int i = 1; i <= 30; ++i) WritePiped(text::ShortString("line ") + std::to_string(i) + "\r\n");
  StopConsole();
  std::string expected;
  for (int i = 1; i <= 30; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(TakeOutput(), expected);
}

TEST_F(ConsoleTest, EmptyScreenGivesAnEmptyTranscript) {
  Start(false);
  ClearScreen();
  StopConsole();
  EXPECT_EQ(TakeOutput(), "");
}

TEST_F(ConsoleTest, StartConsoleResetsTheModel) {
  Start(false);
  WritePiped("|31|20abc");
  StartConsole();
  EXPECT_EQ(CurrentAttribute(), 0x07);
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 1, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(TheScreen().cursor_column, 1);
  EXPECT_EQ(TheScreen().cursor_row, 1);
}

int breaks_seen = 0;
void CountBreak() { ++breaks_seen; }

TEST_F(ConsoleTest, KeyboardBreakAfterAWriteShowsCaretCAndCallsTheHandlerOnce) {
  Start(false);
  breaks_seen = 0;
  SetBreakHandler(CountBreak);
  WritePiped("ab");
  EXPECT_EQ(breaks_seen, 0);
  host.process.break_requested = true;
  WritePiped("cd");
  EXPECT_EQ(breaks_seen, 1);
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 5, 1).character, '^');
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 6, 1).character, 'C');
  EXPECT_EQ(TheScreen().cursor_column, 1);
  EXPECT_EQ(TheScreen().cursor_row, 2);
  WritePiped("e");
  EXPECT_EQ(breaks_seen, 1);
}

struct BreakStop {};
void StopAtBreak() { throw BreakStop{}; }

TEST_F(ConsoleTest, KeyboardBreakThatStopsTheRunLeavesAFinalFrameDrawnAfresh) {
  Start(true);
  SetBreakHandler(StopAtBreak);
  host.process.break_requested = true;
  EXPECT_THROW(WritePiped("x"), BreakStop);
  StopConsole();
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 2, 1).character, '^');
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 3, 1).character, 'C');
  // The terminal echoed its own "^C" somewhere, so the final frame is drawn
  // afresh over a cleared terminal.
  const std::string out = TakeOutput();
  const std::size_t redraw = out.rfind("\x1b[2J");
  ASSERT_NE(redraw, std::string::npos);
  EXPECT_NE(out.find("\x1b[1;1H\x1b[0;37;40mx^C ", redraw), std::string::npos);
  EXPECT_TRUE(out.ends_with("\x1b[0m\x1b[2;1H\x1b[?25h"));
}

TEST_F(ConsoleTest, ARequestToTerminateEndsLikeABreakWithoutCaretC) {
  Start(false);
  breaks_seen = 0;
  SetBreakHandler(CountBreak);
  WritePiped("ab");
  host.process.termination_requested = true;
  WritePiped("cd");
  EXPECT_EQ(breaks_seen, 1);
  EXPECT_EQ(testsupport::CellAt(TheScreen(), 5, 1).character, ' ');
  EXPECT_EQ(TheScreen().cursor_column, 5);
}

TEST_F(ConsoleTest, SuspendHandsBackAndTheReturnDrawsAfresh) {
  // What a suspend writes: colours reset, the cursor below the screen and
  // shown. Off a terminal nothing.
  Start(false);
  EXPECT_EQ(host.terminal.hand_back, "");
  Start(true);
  EXPECT_EQ(host.terminal.hand_back, "\x1b[0m\x1b[25;1H\x1b[?25h");
  WritePiped("a");
  TakeOutput();
  host.clock.millis += kDrawIntervalMillis;
  // Back from the suspend: the next write draws the whole screen again,
  // though only one cell changed.
  host.terminal.redraw_requested = true;
  WritePiped("b");
  const std::string out = TakeOutput();
  EXPECT_NE(out.find("\x1b[?25l\x1b[2J"), std::string::npos) << out;
  EXPECT_NE(out.find("ab"), std::string::npos) << out;
  EXPECT_FALSE(host.terminal.redraw_requested);
}

}  // namespace
}  // namespace console
