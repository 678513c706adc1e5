// tnbul-view on a fake host: the command line, the forms chosen, several
// files, standard input, and files that cannot be shown.
#include "viewer/view.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_host.h"
#include "fakes/fake_pager.h"
#include "viewer/view_options.h"

namespace viewer {
namespace {

using namespace std::string_literals;

// Each row gives an argument list and either the exact error text or the form and files expected.
// Form and files are compared for accepted rows only, so Form::kShown and the empty list in the
// refused rows are fillers. The row with --text given twice is accepted, while two different forms
// are refused and the second one is named.
TEST(ViewOptionsTest, CommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
    Form form;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{"A.TXT"}, "", Form::kShown, {"A.TXT"}},
      {{"--ansi", "A", "-", "B"}, "", Form::kAnsi, {"A", "-", "B"}},
      {{"--utf8", "A"}, "", Form::kUtf8, {"A"}},
      {{"A", "--text"}, "", Form::kText, {"A"}},
      {{"--html", "--title", "Top", "A"}, "", Form::kHtml, {"A"}},
      {{"--html", "--title=Top", "A"}, "", Form::kHtml, {"A"}},
      {{"--text", "--text", "A"}, "", Form::kText, {"A"}},
      {{"--no-pager", "A"}, "", Form::kShown, {"A"}},
      {{"--", "--ansi", "-x"}, "", Form::kShown, {"--ansi", "-x"}},
      {{}, "no file to show (use - for standard input)", Form::kShown, {}},
      {{"--ansi", "--html", "A"},
       "choose one of --ansi, --utf8, --text and --html, not also --html",
       Form::kShown,
       {}},
      {{"--title", "T", "A"}, "--title is for --html only", Form::kShown, {}},
      {{"--html", "A", "--title"}, "--title needs a title", Form::kShown, {}},
      {{"--colour", "A"}, "unknown option --colour", Form::kShown, {}},
  };
  for (const Case& c : cases) {
    // Options and error are made anew for each case, so nothing a refused command line left behind
    // reaches the next one.
    ViewOptions options;
    std::string error;
    const bool ok = ParseViewOptions(c.args, &options, &error);
    EXPECT_EQ(ok, c.error.empty()) << testing::PrintToString(c.args);
    if (ok) {
      EXPECT_EQ(options.form, c.form) << testing::PrintToString(c.args);
      EXPECT_EQ(options.files, c.files) << testing::PrintToString(c.args);
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

// Runs the whole viewer in memory: the fake host holds files, environment and streams, and the
// fake pager stands in for a real one. Output piles up in stdout_bytes and stderr_bytes over
// several runs of one test, so a test that runs the viewer twice clears them in between or
// compares the sum.
class ViewTest : public ::testing::Test {
 protected:
  // Returns the exit status. The tests see three values: 0 when all went well, 1 when a file, the
  // output or the pager failed, 2 for a bad command line. With dos_command_line set, the viewer
  // expands wildcards itself.
  int Run(std::vector<std::string> args, bool dos_command_line = false) {
    return RunViewer(args, &pager, dos_command_line);
  }
  const std::string& Out() const { return host.process.stdout_bytes; }
  const std::string& Err() const { return host.process.stderr_bytes; }

  // Must stay above pager, whose initializer takes the address of host.process: members are built
  // in the order declared and destroyed in reverse.
  fakes::FakeHost host;
  fakes::FakePager pager{&host.process};
};

// The colour codes leave no trace in plain text, and TWO.TXT ends at its 1Ah byte, so the words
// behind it must not appear. The handle count shows that both files were closed again.
TEST_F(ViewTest, OffATerminalShowsPlainTextOfEachFileInTurn) {
  host.files.AddFile("/b/ONE.TXT", "|09one\r\n");
  host.files.AddFile("/b/TWO.TXT", "|12two\x1a|15hidden after the end of text\r\n");
  EXPECT_EQ(Run({"/b/ONE.TXT", "/b/TWO.TXT"}), 0);
  EXPECT_EQ(Out(), "one\ntwo\n");
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

// The colour form paints the full width of a row: one x in the colour of |14, then 79 blanks in
// plain grey to make up the 80 columns. The plain form stops after the x.
TEST_F(ViewTest, OnATerminalShowsColoursUnlessNoColorOrADumbTerminal) {
  host.files.AddFile("/A", "|14x");
  const std::string coloured = "\x1b[0;93;40mx\x1b[37m" + std::string(79, ' ') + "\x1b[0m\n";
  struct Case {
    bool terminal;
    const char* term;
    const char* no_color;
    std::string shown;
  };
  const Case cases[] = {
      {true, "xterm", nullptr, coloured},
      {true, "xterm", "", coloured},  // an empty NO_COLOR asks for nothing
      {true, "xterm", "1", "x\n"},
      {true, "dumb", nullptr, "x\n"},
      {false, "xterm", nullptr, "x\n"},
  };
  for (const Case& c : cases) {
    host.process.stdout_bytes.clear();
    host.process.is_terminal = c.terminal;
    // Assigning the whole map drops the NO_COLOR of the case before. It is added back only for a
    // non-null entry, which keeps "not set" and "set but empty" apart.
    host.environment.variables = {{"TERM", c.term}};
    if (c.no_color != nullptr) host.environment.variables["NO_COLOR"] = c.no_color;
    EXPECT_EQ(Run({"/A"}), 0);
    EXPECT_EQ(Out(), c.shown) << c.terminal << " " << c.term;
  }
}

// Terminal and NO_COLOR pull in opposite directions here, and neither may matter. The byte DBh
// goes out unchanged with --ansi but as the three bytes E2 96 88 with --utf8 and --text. The first
// two end a row with CR LF, --text with LF alone.
TEST_F(ViewTest, ExplicitFormsIgnoreTheTerminal) {
  host.files.AddFile("/A", "|09\xdb\r\n");
  host.process.is_terminal = true;
  host.environment.variables = {{"NO_COLOR", "1"}};
  EXPECT_EQ(Run({"--ansi", "/A"}), 0);
  EXPECT_EQ(Out(), "\x1b[0;1;34;40m\xdb\x1b[0m\r\n");
  host.process.stdout_bytes.clear();
  EXPECT_EQ(Run({"--utf8", "/A"}), 0);
  EXPECT_EQ(Out(), "\x1b[0;1;34;40m\xe2\x96\x88\x1b[0m\r\n");
  host.process.stdout_bytes.clear();
  EXPECT_EQ(Run({"--text", "/A"}), 0);
  EXPECT_EQ(Out(), "\xe2\x96\x88\n");
}

// The first file leaves bright red on blue set and the cursor in the middle of a row. If either
// were carried over, the second file would not start on its own row in grey on black (37;40).
TEST_F(ViewTest, EachFileStartsFromAFreshScreen) {
  host.files.AddFile("/A", "|12|17red on blue, and no line end");
  host.files.AddFile("/B", "grey\r\n");
  EXPECT_EQ(Run({"--ansi", "/A", "/B"}), 0);
  EXPECT_EQ(Out(),
            "\x1b[0;1;31;44mred on blue, and no line end\x1b[0m\r\n"
            "\x1b[0;37;40mgrey\x1b[0m\r\n");
}

TEST_F(ViewTest, StandardInputIsReadToItsEnd) {
  host.process.stdin_bytes = std::string(3000, 'x') + "\r\n|09tail\r\n";
  // With seven bytes a read, one piece covers bytes 2996 to 3002 and ends with the bar of "|09",
  // so the code is split over two reads and must still be understood. The expected rows follow
  // from the wrap at column 80: 3000 = 37 * 80 + 40.
  host.process.stdin_piece = 7;  // a pipe hands out short reads
  EXPECT_EQ(Run({"--text", "-"}), 0);
  std::string expected;
  for (int i = 0; i < 37; ++i) expected += std::string(80, 'x') + "\n";
  expected += std::string(40, 'x') + "\ntail\n";
  EXPECT_EQ(Out(), expected);
}

// The status is 1 even though one file was shown. Each failure gets a line of its own, in command
// line order, and the text of the locked file must turn up in neither stream.
TEST_F(ViewTest, AFileThatCannotBeReadIsNamedAndTheOthersStillShown) {
  host.files.AddFile("/b/GOOD.TXT", "good\r\n");
  host.files.AddFile("/b/LOCKED.TXT", "secret\r\n");
  host.files.SetUnreadable("/b/LOCKED.TXT");
  host.files.AddDirectory("/b/DIR");
  EXPECT_EQ(Run({"/b/MISSING.TXT", "/b/GOOD.TXT", "/b/LOCKED.TXT", "/b/DIR"}), 1);
  EXPECT_EQ(Out(), "good\n");
  EXPECT_EQ(Err(),
            "tnbul-view: /b/MISSING.TXT: No such file or directory\n"
            "tnbul-view: /b/LOCKED.TXT: Permission denied\n"
            "tnbul-view: /b/DIR: Is a directory\n");
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

// Three refusals share one fixture: a failing file read, a failing standard input, and an input
// one byte over the limit. Standard error is cleared before each new run but standard output is
// not, so the check at the end covers all three.
TEST_F(ViewTest, ReadFailuresAndOversizedInputAreRefused) {
  host.files.AddFile("/b/BAD.TXT", "unreadable\r\n");
  host.files.FailNth(fakes::FakeFileSystem::Op::kRead, 1, EIO);
  EXPECT_EQ(Run({"/b/BAD.TXT"}), 1);
  EXPECT_EQ(Err(), "tnbul-view: /b/BAD.TXT: Input/output error\n");
  EXPECT_EQ(host.files.OpenHandles(), 0);

  host.process.stderr_bytes.clear();
  host.process.stdin_error = EIO;
  EXPECT_EQ(Run({"-"}), 1);
  EXPECT_EQ(Err(), "tnbul-view: standard input: Input/output error\n");

  host.process.stderr_bytes.clear();
  // Without this reset the third run would fail with EIO again and never reach the size limit.
  host.process.stdin_error = 0;
  host.process.stdin_bytes = std::string(kMaxInputBytes + 1, '\r');  // no rows at all
  host.process.stdin_piece = 1 << 20;
  EXPECT_EQ(Run({"-"}), 1);
  EXPECT_EQ(Err(), "tnbul-view: standard input: larger than 16 MiB, too large for a bulletin\n");

  EXPECT_EQ(Out(), "");
}

TEST_F(ViewTest, RowsAreCountedExactly) {
  // 195,000 lines of 40 characters are 195,001 rows (the last one empty).
  std::string lines;
  // The file is 195,000 * 42 = 8,190,000 bytes, well under the 16 MiB limit, so only the row count
  // is put to the test. Each row comes out as 40 characters and a line feed, hence the 41 below,
  // and the empty last row adds nothing.
  for (int i = 0; i < 195000; ++i) lines += std::string(40, 'x') + "\r\n";
  host.files.AddFile("/b/LONG.TXT", lines);
  EXPECT_EQ(Run({"--text", "/b/LONG.TXT"}), 0);
  EXPECT_EQ(Err(), "");
  EXPECT_EQ(Out().size(), 195000u * 41);

  // kMaxPageRows rows are a bulletin; one more is not, and the file is
  // shown up to there.
  host.process.stdout_bytes.clear();
  // kMaxPageRows - 1 line feeds move the cursor down to the last row allowed, still in the first
  // column, and the x lands there. The file with one line feed more would put its x on the row
  // after that.
  host.files.AddFile("/b/FULL.TXT", std::string(kMaxPageRows - 1, '\n') + "x");
  EXPECT_EQ(Run({"--text", "/b/FULL.TXT"}), 0);
  EXPECT_EQ(Out(), std::string(kMaxPageRows - 1, '\n') + "x\n");
  host.process.stdout_bytes.clear();
  host.files.AddFile("/b/TALL.TXT", std::string(kMaxPageRows, '\n') + "x");
  EXPECT_EQ(Run({"--text", "/b/TALL.TXT"}), 1);
  EXPECT_EQ(Err(), "tnbul-view: /b/TALL.TXT: more than 200000 rows, too long for a bulletin\n");
  EXPECT_EQ(Out(), "");  // the rows before it show nothing
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

// One control character becomes one question mark, whether it takes one byte or, as C1 in UTF-8,
// two. Bytes 80h to 9Fh inside a complete UTF-8 character stay, as in E2 82 AC, but the 9Bh of the
// unfinished E2 9B is replaced.
TEST(PrintableNameTest, ControlCharactersBecomeQuestionMarks) {
  struct Case {
    std::string name;
    std::string shown;
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\x9b31m" in one piece would read 31 as part of the number.
  const Case cases[] = {
      {"TOPPOST.TXT", "TOPPOST.TXT"},
      {"\x1b]0;PWNED\x07.TXT", "?]0;PWNED?.TXT"},
      {"a\tb\nc\x7f", "a?b?c?"},
      {"\x9b"
       "31m \x9d\x90\x9c",
       "?31m ???"},  // C1 as bytes (an 8-bit terminal)
      {"\xc2\x9b"
       "31m\xc2\x85",
       "?31m?"},  // C1 in UTF-8
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"\xe9t\xe9 \xc3", "\xe9t\xe9 \xc3"},  // not UTF-8, but nothing a terminal obeys
      {"\xe2\x9b", "\xe2?"},                 // a sequence cut short
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableName(c.name), c.shown) << c.name;
  // In code page 437 (Windows) 80h-9Fh are letters: "\x9a" is U-umlaut.
  EXPECT_EQ(PrintableName("B\x9aLLETIN\x1b.TXT", true), "B\x9aLLETIN?.TXT");
}

// The replacement covers both places where text from the command line gets into a message: a file
// name (status 1) and an unknown option (status 2).
TEST_F(ViewTest, MessagesShowNamesPrintably) {
  EXPECT_EQ(Run({"--text", "/b/\x1b]0;PWNED\x07.TXT"}), 1);
  EXPECT_EQ(Err(), "tnbul-view: /b/?]0;PWNED?.TXT: No such file or directory\n");
  host.process.stderr_bytes.clear();
  EXPECT_EQ(Run({"--\x1b[2J"}), 2);
  EXPECT_EQ(Err(), "tnbul-view: unknown option --?[2J\nTry 'tnbul-view --help'.\n");
}

TEST_F(ViewTest, HtmlIsOnePageWithABlockPerFile) {
  host.files.AddFile("/b/ONE.TXT", "|09one\r\n");
  host.files.AddFile("/b/TWO.TXT", "two\r\n");
  EXPECT_EQ(Run({"--html", "/b/ONE.TXT", "/b/TWO.TXT"}), 0);
  EXPECT_NE(Out().find("<title>/b/ONE.TXT, /b/TWO.TXT</title>"), std::string::npos);
  // Attribute 9 is written as a span of class f9, while plain grey text, as in the second file,
  // gets no span at all. The positions of the two blocks are compared below to prove their order.
  const std::size_t one =
      Out().find("<pre class=\"tnbul\">\n<span class=\"f9\">one</span></pre>\n");
  const std::size_t two = Out().find("<pre class=\"tnbul\">\ntwo</pre>\n");
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(two, std::string::npos);
  EXPECT_LT(one, two);
  // The closing tags are 8 characters each with their line feeds, 16 together. Looking at the end
  // of the output shows that nothing follows them.
  EXPECT_EQ(Out().substr(Out().size() - 16), "</body>\n</html>\n");

  host.process.stdout_bytes.clear();
  // A title from the command line replaces the list of file names, and its < and > must come out
  // as entities so that they do not open a tag.
  EXPECT_EQ(Run({"--html", "--title", "Top <users>", "/b/ONE.TXT"}), 0);
  EXPECT_NE(Out().find("<title>Top &lt;users&gt;</title>"), std::string::npos);
}

// ONE.TXT could be shown, but the missing file has to be noticed before the first byte of the page
// goes out. Contrast the next test, where the failure comes after output has begun.
TEST_F(ViewTest, HtmlIsNotWrittenWhenAFileIsMissing) {
  host.files.AddFile("/b/ONE.TXT", "one\r\n");
  EXPECT_EQ(Run({"--html", "/b/ONE.TXT", "/b/MISSING.TXT"}), 1);
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(Err(), "tnbul-view: /b/MISSING.TXT: No such file or directory\n");
}

TEST_F(ViewTest, HtmlOfAFileThatFailsPartWayIsAClosedPageAndExitOne) {
  host.files.AddFile("/b/ONE.TXT", "one\r\n");
  // The file has to be longer than one read, so that its first piece is already in the page when
  // the second one fails.
  host.files.AddFile("/b/BAD.TXT", std::string(40000, 'x'));
  host.files.FailNth(fakes::FakeFileSystem::Op::kRead, 4, EIO);  // BAD.TXT's second piece
  EXPECT_EQ(Run({"--html", "/b/ONE.TXT", "/b/BAD.TXT"}), 1);
  EXPECT_EQ(Err(), "tnbul-view: /b/BAD.TXT: Input/output error\n");
  EXPECT_NE(Out().find("<pre class=\"tnbul\">\none</pre>\n<pre class=\"tnbul\">\nxxx"),
            std::string::npos);
  // The 23 characters are the 16 of the closing body and html tags and 7 for "</pre>" with its
  // line feed: the open block is closed before the page is.
  EXPECT_EQ(Out().substr(Out().size() - 23), "</pre>\n</body>\n</html>\n");
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

// All input is read without trouble here. A full disk must still give status 1 and a message that
// names the output, not the file being shown.
TEST_F(ViewTest, AFailedWriteOfTheOutputIsReported) {
  host.files.AddFile("/b/ONE.TXT", "one\r\n");
  host.process.stdout_error = ENOSPC;
  EXPECT_EQ(Run({"--html", "/b/ONE.TXT"}), 1);
  EXPECT_EQ(Err(), "tnbul-view: standard output: No space left on device\n");
}

// Returns n short lines numbered from 1, each ended by CR LF, so that none wraps and n lines need
// n rows.
std::string Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The window has 10 rows and the prompt takes one: 9 lines fit, 10 do not, and two files of 9
// lines are counted together as 18. A PAGER of one word is started directly, while one with a
// space in it is handed to /bin/sh -c.
TEST_F(ViewTest, OnATerminalWhatIsLongerThanTheWindowGoesThroughThePager) {
  host.files.AddFile("/b/9.TXT", Lines(9));
  host.files.AddFile("/b/10.TXT", Lines(10));
  host.files.AddFile("/b/30.TXT", Lines(30));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool terminal;
    std::optional<std::string> pager_variable;
    std::vector<std::string> command;  // empty: not paged
  };
  using Command = std::vector<std::string>;
  const Case cases[] = {
      {"longer", {"/b/30.TXT"}, true, std::nullopt, Command{"less", "-R"}},
      {"as long as the window with the prompt",
       {"/b/10.TXT"},
       true,
       std::nullopt,
       Command{"less", "-R"}},
      {"fits", {"/b/9.TXT"}, true, std::nullopt, {}},
      {"files together", {"/b/9.TXT", "/b/9.TXT"}, true, std::nullopt, Command{"less", "-R"}},
      {"--no-pager", {"--no-pager", "/b/10.TXT"}, true, std::nullopt, {}},
      {"off a terminal", {"/b/10.TXT"}, false, std::nullopt, {}},
      {"a form asked for", {"--text", "/b/10.TXT"}, true, std::nullopt, {}},
      {"PAGER empty", {"/b/10.TXT"}, true, "", {}},
      {"PAGER cat", {"/b/10.TXT"}, true, "cat", {}},
      {"PAGER a program", {"/b/10.TXT"}, true, "most", Command{"most"}},
      {"PAGER a command line", {"/b/10.TXT"}, true, "less -S", Command{"/bin/sh", "-c", "less -S"}},
  };
  pager.rows = 10;
  for (const Case& c : cases) {
    host.process.stdout_bytes.clear();
    host.process.is_terminal = c.terminal;
    host.environment.variables = {{"TERM", "xterm"}};
    if (c.pager_variable.has_value()) host.environment.variables["PAGER"] = *c.pager_variable;
    // One fake pager serves all the cases, so what the last run left in it is cleared first.
    // Otherwise a case that is not paged would see the command of the case before.
    pager.command.clear();
    pager.paged_from = std::string::npos;
    pager.finished = false;
    EXPECT_EQ(Run(c.args), 0) << c.name;
    EXPECT_EQ(pager.command, c.command) << c.name;
    EXPECT_EQ(pager.finished, !c.command.empty()) << c.name;
    // Paged, the pager gets all of it.
    if (!c.command.empty()) {
      EXPECT_EQ(pager.Paged(), Out()) << c.name;
    }
    EXPECT_NE(Out().find("line 9"), std::string::npos) << c.name;
  }
}

// A pager that will not start must cost neither the text nor the exit status, which stays 0 in
// both runs. The message depends on who chose the pager: a missing default less is passed over, a
// program named in PAGER is reported.
TEST_F(ViewTest, APagerThatCannotStartLeavesTheTextAsItIs) {
  host.files.AddFile("/b/LONG.TXT", Lines(30));
  host.process.is_terminal = true;
  host.environment.variables = {{"TERM", "xterm"}, {"NO_COLOR", "1"}};
  pager.rows = 25;
  pager.start_error = ENOENT;
  EXPECT_EQ(Run({"/b/LONG.TXT"}), 0);
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(Out(), text);
  EXPECT_EQ(Err(), "");  // no less installed: nothing to say

  host.process.stdout_bytes.clear();
  host.environment.variables["PAGER"] = "mroe";
  EXPECT_EQ(Run({"/b/LONG.TXT"}), 0);
  EXPECT_EQ(Err(), "tnbul-view: cannot start the pager mroe: No such file or directory\n");
}

// The missing file comes first, so its message exists before the pager has been left.
// stderr_at_finish being 0 shows that it was held back until then, when it can no longer disturb
// the pager's screen.
TEST_F(ViewTest, MessagesWaitUntilThePagerIsLeft) {
  host.files.AddFile("/b/LONG.TXT", Lines(30));
  host.process.is_terminal = true;
  host.environment.variables = {{"TERM", "xterm"}};
  pager.rows = 25;
  EXPECT_EQ(Run({"/b/MISSING.TXT", "/b/LONG.TXT"}), 1);
  EXPECT_TRUE(pager.finished);
  EXPECT_EQ(pager.stderr_at_finish, 0u);
  EXPECT_EQ(Err(), "tnbul-view: /b/MISSING.TXT: No such file or directory\n");
}

// Quitting the pager is an ordinary way to stop: status 0, no message about the output that could
// not be delivered, and the second file is not shown.
TEST_F(ViewTest, LeavingThePagerEarlyEndsTheViewerQuietly) {
  host.files.AddFile("/b/LONG.TXT", Lines(300));
  host.files.AddFile("/b/MORE.TXT", "more\r\n");
  host.process.is_terminal = true;
  host.environment.variables = {{"TERM", "xterm"}};
  pager.rows = 25;
  pager.quit_at_once = true;
  EXPECT_EQ(Run({"/b/LONG.TXT", "/b/MORE.TXT"}), 0);
  EXPECT_EQ(Err(), "");
  EXPECT_TRUE(pager.finished);
  EXPECT_EQ(Out().find("more"), std::string::npos);  // nothing read after
  EXPECT_EQ(host.files.OpenHandles(), 0);

  // A pager that fails is reported.
  host.process.stdout_error = 0;
  pager.quit_at_once = false;
  pager.exit_status = 2;
  // The pager's own status 2 is not passed on as the viewer's, which would mean a bad command
  // line. The viewer returns 1 and puts the number in the message.
  EXPECT_EQ(Run({"/b/LONG.TXT"}), 1);
  EXPECT_EQ(Err(), "tnbul-view: the pager less -R ended with exit status 2\n");
}

TEST_F(ViewTest, WildcardsAreExpandedWhereTheShellLeavesThem) {
  host.files.AddFile("/b/TWO.TXT", "two\r\n");
  host.files.AddFile("/b/ONE.TXT", "one\r\n");
  host.files.AddFile("/b/one.ans", "ans\r\n");
  host.files.AddFile("/b/X.TXT", "x\r\n");
  host.files.AddDirectory("/b/DIR.TXT");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  // Matching ignores case but sorting does not: ONE.* finds ONE.TXT and one.ans in that order,
  // since a capital O sorts before a small one. Each pattern is sorted by itself, so T* stays
  // ahead of the ONE.TXT named after it. A pattern without a match gives status 1, and the other
  // arguments are still shown.
  const Case cases[] = {
      {{"/b/*.TXT"}, "one\ntwo\nx\n", ""},  // name order, the directory left out
      {{"/b/?.txt"}, "x\n", ""},            // case ignored
      {{"/b/ONE.*"}, "one\nans\n", ""},
      {{"/b/T*", "/b/ONE.TXT"}, "two\none\n", ""},
      {{"/b/*.BAK", "/b/X.TXT"}, "x\n", "tnbul-view: /b/*.BAK: no file matches\n"},
      {{"/b/\x9a*.TXT"}, "", "tnbul-view: /b/\x9a*.TXT: no file matches\n"},  // a letter there
      {{"/c/*.TXT"}, "", "tnbul-view: /c/*.TXT: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    host.process.stdout_bytes.clear();
    host.process.stderr_bytes.clear();
    EXPECT_EQ(Run(c.args, true), c.err.empty() ? 0 : 1) << c.args[0];
    EXPECT_EQ(Out(), c.out) << c.args[0];
    EXPECT_EQ(Err(), c.err) << c.args[0];
  }
  // Where the shell expands them, a "*" is part of a name.
  host.process.stdout_bytes.clear();
  host.process.stderr_bytes.clear();
  // The file is really called "*.TXT". If the pattern were expanded here, the output would hold
  // one, two and x as well.
  host.files.AddFile("/b/*.TXT", "star\r\n");
  EXPECT_EQ(Run({"/b/*.TXT"}), 0);
  EXPECT_EQ(Out(), "star\n");
}

TEST_F(ViewTest, HelpAndBadCommandLines) {
  EXPECT_EQ(Run({"--help"}), 0);
  EXPECT_EQ(Out(), kViewUsage);
  EXPECT_EQ(Run({"--bogus", "A"}), 2);
  EXPECT_EQ(Err(), "tnbul-view: unknown option --bogus\nTry 'tnbul-view --help'.\n");
}

}  // namespace
}  // namespace viewer
