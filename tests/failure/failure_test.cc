// The early ends of a run: the help screen with its message, the runtime
// error line, and the common way out.
#include "failure/failure.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/help_screen.h"
#include "console/pipe_writer.h"
#include "fakes/fake_host.h"
#include "support/run_state.h"
#include "support/run_stop.h"
#include "support/screen_cell.h"

namespace failure {
namespace {

class FailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshClosingState();
    console::StartConsole();
  }

  // Runs an ending and gives its exit code.
  template <typename Ending>
  int ExitCodeOf(Ending ending) {
    const int code = testsupport::StopCodeOf(ending);
    if (code == -1) ADD_FAILURE() << "the ending returned";
    return code;
  }

  static std::string RowText(int row) {
    std::string s;
    for (int c = 1; c <= console::kColumns; ++c) {
      s.push_back(static_cast<char>(testsupport::CellAt(console::TheScreen(), c, row).character));
    }
    return s;
  }
  static std::string Padded(std::string s) {
    s.resize(console::kColumns, ' ');
    return s;
  }

  fakes::FakeHost host;
};

TEST_F(FailureTest, FatalErrorShowsTheHelpScreenAndTheMessageInRow18) {
  console::WritePiped("|20|14some earlier text\r\n");
  EXPECT_EQ(ExitCodeOf([] {
              FatalError("|09\xFE |11ERROR   - |03Invalid number of command line parameters");
            }),
            1);
  const console::Screen& screen = console::TheScreen();
  for (int r = 1; r <= 17; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(testsupport::CellAt(screen, c, r),
                console::HelpScreenCells[static_cast<std::size_t>((r - 1) * 80 + c - 1)])
          << "column " << c << ", row " << r;
    }
  }
  EXPECT_EQ(RowText(18), Padded("\xFE ERROR   - Invalid number of command line parameters"));
  EXPECT_EQ(testsupport::CellAt(screen, 1, 18).attribute,
            0x49);  // the background of the clear stays
  EXPECT_EQ(testsupport::CellAt(screen, 3, 18).attribute, 0x4B);
  EXPECT_EQ(testsupport::CellAt(screen, 13, 18).attribute, 0x43);
  EXPECT_EQ(testsupport::CellAt(screen, 60, 18).attribute,
            0x4E);  // cleared in the attribute of the time
  EXPECT_EQ(screen.cursor_column, 1);
  EXPECT_EQ(screen.cursor_row, 19);
  // Off a terminal the way out writes the transcript.
  EXPECT_NE(host.process.stdout_bytes.find("ERROR   - Invalid number"), std::string::npos);
}

TEST_F(FailureTest, FatalErrorCutsTheJoinedTextTo255Characters) {
  struct Case {
    std::size_t message_length;
    int cursor_column;
    int cursor_row;
  };
  // "\r\n" + message + "\r\n": 251 characters still end with the line
  // break, 252 lose the line feed, 253 and more lose the carriage return too.
  const Case cases[] = {{251, 1, 22}, {252, 1, 21}, {253, 14, 21}, {300, 14, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message_length);
    console::StartConsole();
    EXPECT_EQ(
        ExitCodeOf([&] { FatalError(text::ShortString(std::string(c.message_length, 'x'))); }), 1);
    EXPECT_EQ(console::TheScreen().cursor_column, c.cursor_column);
    EXPECT_EQ(console::TheScreen().cursor_row, c.cursor_row);
    const std::size_t shown = std::min<std::size_t>(c.message_length, 253);
    EXPECT_EQ(RowText(21), Padded(std::string(shown - 240, 'x')));
  }
}

TEST_F(FailureTest, StopOnFailureReportsNumberAndSiteAndExitsWithTheNumber) {
  struct Case {
    std::uint8_t number;
    Site site;
    const char* line;
  };
  const Case cases[] = {
      {2, {Subsystem::kDriver, 1}, "Runtime error 002 at 0001:0001.\n"},
      {100, {Subsystem::kConsole, 10}, "Runtime error 100 at 0006:000A.\n"},
      {255, {static_cast<Subsystem>(0xABCD), 0x00EF}, "Runtime error 255 at ABCD:00EF.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    console::StartConsole();
    host.process.stdout_bytes.clear();
    EXPECT_EQ(ExitCodeOf([&] { StopOnFailure(c.number, c.site); }), c.number);
    EXPECT_EQ(host.process.stdout_bytes, c.line);
  }
}

// A break makes the file operation that waits fail (EINTR): the run ends as
// the break does, not with a runtime error.
TEST_F(FailureTest, AFailureWhileABreakIsPendingIsTheBreak) {
  console::SetBreakHandler([] { EndRun(255); });  // as the run's
  host.process.break_requested = true;
  EXPECT_EQ(ExitCodeOf([] { StopOnFailure(162, Site{Subsystem::kBulletins, 4}); }), 255);
  EXPECT_EQ(host.process.stdout_bytes.find("Runtime error"), std::string::npos);
  EXPECT_EQ(RowText(1).substr(0, 2), "^C");
}

TEST_F(FailureTest, StopOnFailureFlushesTheConsoleBeforeItsLine) {
  console::WritePiped("Building statistics");
  ExitCodeOf([] { StopOnFailure(5, Site{Subsystem::kBoardFiles, 3}); });
  EXPECT_EQ(host.process.stdout_bytes, "Building statistics\nRuntime error 005 at 0002:0003.\n");
}

TEST_F(FailureTest, OnATerminalTheLineFollowsTheRestoredCursor) {
  host.process.is_terminal = true;
  console::StartConsole();
  console::WritePiped("|12abc\r\n");
  ExitCodeOf([] { StopOnFailure(101, Site{Subsystem::kBulletins, 1}); });
  EXPECT_TRUE(host.process.stdout_bytes.ends_with(
      "\x1b[0m\x1b[2;1H\x1b[?25hRuntime error 101 at 0005:0001.\r\n"));
}

TEST_F(FailureTest, EndRunStopsTheConsoleAndExits) {
  console::WritePiped("|10Done.|07\r\n");
  EXPECT_EQ(ExitCodeOf([] { EndRun(0); }), 0);
  EXPECT_EQ(host.process.stdout_bytes, "Done.\n");
}

}  // namespace
}  // namespace failure
