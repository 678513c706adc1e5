// A page shown on a terminal, as text, as ANSI files and as HTML.
#include "viewer/page_render.h"

#include <gtest/gtest.h>

#include <string>

namespace viewer {
namespace {

using namespace std::string_literals;

// Lays the text out onto a renderer and ends it; the text is written in
// pieces of `piece` bytes, as the viewer reads a file.
template <class Renderer, class... Options>
std::string Rendered(std::string_view text, std::size_t piece, Options... options) {
  std::string out;
  // A renderer takes its own options first and the output last; out has to outlive both the
  // renderer and the layout.
  Renderer renderer(options..., &out);
  PageLayout layout(&renderer);
  // substr shortens the last piece by itself. A piece of 0 would keep the loop from moving on.
  for (std::size_t i = 0; i < text.size(); i += piece) layout.Write(text.substr(i, piece));
  // The layout is finished first, so that what it still holds reaches the renderer before the
  // renderer ends its output.
  layout.Finish();
  renderer.End();
  return out;
}

std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string NumberedLines(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i)
    out += "|1" + std::to_string(i % 6) + "line " + std::to_string(i) + "\r\n";
  return out;
}

std::string Terminal(std::string_view text, bool colour = true) {
  // 4096 is more than the longest text used here, so these helpers write each text in one piece.
  return Rendered<TerminalRenderer>(text, 4096, console::RenderOptions{colour});
}
std::string Text(std::string_view text) { return Rendered<TextRenderer>(text, 4096); }
std::string Ansi(std::string_view text, AnsiGlyphs glyphs = AnsiGlyphs::kCp437) {
  return Rendered<AnsiRenderer>(text, 4096, glyphs);
}
std::string HtmlBlock(std::string_view text) { return Rendered<HtmlBlockRenderer>(text, 4096); }

// Rows are filled to 80 cells in grey on black: "Hi" is followed by 78 spaces. |17 changes only
// the background, so x keeps the bright blue (94) of |09 on blue (44) until |15 makes y white. In
// the last case five glyphs leave 75 spaces, as 07h takes no cell.
TEST(PageRenderTest, TerminalPaintsWholeRowsInTheConsolesColours) {
  EXPECT_EQ(Terminal(""), "");
  EXPECT_EQ(Terminal("|09Hi\r\n\r\n|17x|15y"),
            "\x1b[0;94;40mHi\x1b[37m" + Spaces(78) + "\x1b[0m\n" +  // row 1
                "\x1b[0;37;40m" + Spaces(80) + "\x1b[0m\n" +        // row 2, empty but inside
                "\x1b[0;94;44mx\x1b[97my\x1b[37;40m" + Spaces(78) + "\x1b[0m\n");
  // Bytes the terminal would obey are glyphs; the bell is no cell.
  EXPECT_EQ(Terminal("\x1b[2J\x07\x01"),
            "\x1b[0;37;40m\xe2\x86\x90[2J\xe2\x98\xba" + Spaces(75) + "\x1b[0m\n");
}

// The |17 row sets a colour but has no cell, so it is an empty row inside the page; the blank
// after the shades and the empty row at the end are dropped.
TEST(PageRenderTest, TerminalWithoutColourIsTheText) {
  const std::string text = "|12red\r\n|17\r\n|07\xb0\xb1\xb2 \r\n\r\n";
  EXPECT_EQ(Terminal(text, false), Text(text));
  EXPECT_EQ(Text(text), "red\n\n\xe2\x96\x91\xe2\x96\x92\xe2\x96\x93\n");
}

TEST(PageRenderTest, TextCutsTrailingBlanksAndEmptyRows) {
  EXPECT_EQ(Text(""), "");
  EXPECT_EQ(Text("a  \r\n\r\n b\r\n\r\n\r\n"), "a\n\n b\n");
  // The layout wraps after 80 cells, which leaves 20 of the 100 for the second row.
  EXPECT_EQ(Text(std::string(100, 'x')), std::string(80, 'x') + "\n" + std::string(20, 'x') + "\n");
  EXPECT_EQ(Text("~PN01 |15~PC01}08\r\n"), "~PN01 ~PC01}08\n");  // templates as they stand
}

// An empty row can be written only once a later row shows something. With the x at the end, 30
// lines, 3000 line feeds and its own row make 3031 rows; without it the 3000 are dropped and 30
// remain.
TEST(PageRenderTest, RowsThatShowNothingAreHeldAndDroppedAtTheEnd) {
  struct Case {
    std::string text;
    std::size_t ansi_rows;  // rows that show something, up to the last
    std::size_t text_rows;  // rows with a glyph, up to the last
  };
  // The s suffix on the text with 00h keeps the literal from ending at that byte.
  const Case cases[] = {
      {"", 0, 0},
      {"one\r\n", 1, 1},
      {"one\r\n\r\n\r\n", 1, 1},
      {"\r\n\r\nthird\r\n", 3, 3},
      {"a\r\n|17 \r\n", 2, 1},       // a blank on blue shows, but has no glyph
      {"a\r\n|12\x00 \r\n"s, 1, 1},  // 00h is a blank; a foreground alone shows nothing
      {NumberedLines(30) + std::string(3000, '\n') + "|09|16 x", 3031, 3031},
      {NumberedLines(30) + std::string(3000, '\n'), 30, 30},
  };
  // Rows are counted by the ending each form gives them. Going on by one byte is enough, as none
  // of these endings can overlap itself.
  const auto count = [](const std::string& s, std::string_view end) {
    std::size_t n = 0;
    for (std::size_t at = s.find(end); at != std::string::npos; at = s.find(end, at + 1)) ++n;
    return n;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(count(Ansi(c.text), "\r\n"), c.ansi_rows) << c.text.substr(0, 40);
    EXPECT_EQ(count(Text(c.text), "\n"), c.text_rows) << c.text.substr(0, 40);
    EXPECT_EQ(count(Terminal(c.text), "\x1b[0m\n"), c.ansi_rows) << c.text.substr(0, 40);
  }
}

TEST(PageRenderTest, EveryFormIsTheSameWhateverThePiecesTheTextComesIn) {
  // Holds the places where a cut could matter: colour codes, CR LF pairs, a run of 100 cells that
  // wraps, and a code that breaks off after "|2" at the very end.
  std::string text = NumberedLines(40) + "|17" + std::string(100, '\xdb') + "|16\r\n\r\n|12|2";
  // The small sizes cut codes and line ends at changing places, and 80 is the width of a row.
  for (const std::size_t piece : {1, 2, 3, 7, 80}) {
    // The extra parentheses keep the macro from splitting its arguments at the comma between the
    // template arguments.
    EXPECT_EQ((Rendered<AnsiRenderer>(text, piece, AnsiGlyphs::kCp437)), Ansi(text)) << piece;
    EXPECT_EQ((Rendered<TextRenderer>(text, piece)), Text(text)) << piece;
    EXPECT_EQ((Rendered<TerminalRenderer>(text, piece, console::RenderOptions{true})),
              Terminal(text))
        << piece;
    EXPECT_EQ((Rendered<HtmlBlockRenderer>(text, piece)), HtmlBlock(text)) << piece;
  }
}

// Colours 8 to 15 are written as bold plus the colour eight lower: |09 is 8 + 1, so 1 and 34.
// Leaving bold takes a full reset, after which both colours have to be given again.
TEST(PageRenderTest, AnsiColoursTheClassicWay) {
  struct Case {
    const char* name;
    std::string text;
    std::string ansi;
  };
  // After 80 cells the page is already on the next row, so the CR LF behind the x's leaves an
  // empty row before y. It is written as one blank, which makes the terminal wrap, and then the
  // line end. Two full rows and "!" need no line end between them at all.
  const Case cases[] = {
      {"dark", "|03a\r\n", "\x1b[0;36;40ma\x1b[0m\r\n"},
      {"bright is bold", "|09a\r\n", "\x1b[0;1;34;40ma\x1b[0m\r\n"},
      {"bold turns off only by a reset", "|09a|01b\r\n",
       "\x1b[0;1;34;40ma\x1b[0;34;40mb\x1b[0m\r\n"},
      {"only what changes", "|03a|11b|17c|20d|12e\r\n",
       "\x1b[0;36;40ma\x1b[1mb\x1b[44mc\x1b[41md\x1b[31me\x1b[0m\r\n"},
      {"trailing blanks on black cut, on colour kept", "x  |17  |16  \r\n",
       "\x1b[0;37;40mx  \x1b[44m  \x1b[0m\r\n"},
      {"empty rows inside kept", "a\r\n\r\nb\r\n\r\n",
       "\x1b[0;37;40ma\x1b[0m\r\n\x1b[0m\r\n\x1b[0;37;40mb\x1b[0m\r\n"},
      {"a full row relies on the wrap", std::string(80, 'x') + "\r\ny\r\n",
       "\x1b[0;37;40m" + std::string(80, 'x') + " \x1b[0m\r\n\x1b[0;37;40my\x1b[0m\r\n"},
      {"a full last row", std::string(80, 'x'), "\x1b[0;37;40m" + std::string(80, 'x') + "\x1b[0m"},
      {"two full rows", std::string(160, 'x') + "!",
       "\x1b[0;37;40m" + std::string(161, 'x').replace(160, 1, "!") + "\x1b[0m\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ansi(c.text), c.ansi) << c.name;
}

TEST(PageRenderTest, AnsiInCodePage437NeverCarriesAByteATerminalObeys) {
  // Replaced bytes come out as ? and 00h as a blank, while 01h, B0h and 9Ah pass unchanged. ESC
  // becomes ?, so the "[31m" behind it is plain text.
  EXPECT_EQ(
      Ansi("\x1b[31m\x01\x0e\x11\x13\x7f\x09\x0b\x0c\x00\xb0\x9b\x9d\x90\x9c\x98\x9e\x9f\x9a"s),
      "\x1b[0;37;40m?[31m\x01???????"
      " \xb0???????\x9a\x1b[0m\r\n");
  // In UTF-8 every byte is its printable glyph.
  EXPECT_EQ(Ansi("\x1b\x01\x00\xff"s, AnsiGlyphs::kUtf8),
            "\x1b[0;37;40m\xe2\x86\x90\xe2\x98\xba \xc2\xa0\x1b[0m\r\n");
}

TEST(PageRenderTest, ControlBytesReplacedAreExactlyThoseTerminalsAndLinksActOn) {
  // Begins with 00h, so without the s suffix the list would be empty. 00h counts as replaced too,
  // although it is shown as a blank and not as ?.
  const std::string replaced =
      "\x00\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x11\x13\x1a\x1b\x7f\x90\x98\x9b\x9c\x9d\x9e\x9f"s;
  // Going through all 256 values also shows that no byte outside the list is replaced.
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(ControlByteReplaced(static_cast<std::uint8_t>(c)),
              replaced.find(static_cast<char>(c)) != std::string::npos)
        << c;
  }
}

TEST(PageRenderTest, DosColoursAreTheVgaPalette) {
  // Bit 0 is blue, bit 1 green and bit 2 red, each AAh, and 8 adds 55h to all three: 4 is aa0000
  // and 12 is ff5555. Colour 6 is the exception, with its green halved to 55h.
  const char* const expected[16] = {"000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa",
                                    "aa5500", "aaaaaa", "555555", "5555ff", "55ff55", "55ffff",
                                    "ff5555", "ff55ff", "ffff55", "ffffff"};
  std::string page;
  AppendHtmlStart("t", &page);
  for (int c = 0; c < 16; ++c) {
    const std::string colour = ".f" + std::to_string(c) + " { color: #" + expected[c] + "; }\n";
    EXPECT_NE(page.find(colour), std::string::npos) << colour;
    // Backgrounds have only the classes b0 to b7.
    if (c >= 8) continue;
    const std::string background =
        ".b" + std::to_string(c) + " { background: #" + expected[c] + "; }\n";
    EXPECT_NE(page.find(background), std::string::npos) << background;
  }
}

// A span carries just what differs from grey on black: c after |07 keeps only b1, and d after |16
// needs no span. The line end after the pre tag has to be there, because HTML drops the first one
// and an empty first row would otherwise disappear.
TEST(PageRenderTest, HtmlBlockSpansRunsAndEscapesEverything) {
  struct Case {
    const char* name;
    std::string text;
    std::string block;
  };
  const Case cases[] = {
      {"empty", "", "<pre class=\"tnbul\">\n</pre>\n"},
      {"plain needs no span", "a b\r\n", "<pre class=\"tnbul\">\na b</pre>\n"},
      {"colours", "|12a|17b|07c|16 d\r\n",
       "<pre class=\"tnbul\">\n<span class=\"f12\">a</span><span class=\"f12 b1\">b</span>"
       "<span class=\"b1\">c</span> d</pre>\n"},
      {"empty first row keeps its line", "\r\nx\r\n", "<pre class=\"tnbul\">\n\nx</pre>\n"},
      {"markup is text", "<script>alert('&')</script>\"\r\n",
       "<pre class=\"tnbul\">\n&lt;script&gt;alert('&amp;')&lt;/script&gt;&quot;</pre>\n"},
      {"glyphs", "\x1b\xdb\x00\xff!"s,
       "<pre class=\"tnbul\">\n\xe2\x86\x90\xe2\x96\x88 \xc2\xa0!</pre>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlBlock(c.text), c.block) << c.name;
}

TEST(PageRenderTest, HtmlTitleIsEscapedAndMadeValidText) {
  struct Case {
    std::string title;
    std::string shown;
  };
  // Bytes that are not valid UTF-8 each become one U+FFFD: two for the overlong C0h AFh, three for
  // the surrogate, two for the sequence that breaks off. C2h 85h is valid but encodes a control
  // character, so the pair becomes a single one.
  const Case cases[] = {
      {"Top posters", "Top posters"},
      {"</title><script>x</script>", "&lt;/title&gt;&lt;script&gt;x&lt;/script&gt;"},
      {"a&b \"c\"", "a&amp;b &quot;c&quot;"},
      {"Gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80", "Gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80"},  // valid kept
      {"\xff\x1b[2J\x7f\xc2\x85", "\xef\xbf\xbd\xef\xbf\xbd[2J\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xc0\xaf|\xed\xa0\x80|\xe2\x82",
       "\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd|"
       "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendHtmlStart(c.title, &out);
    // 7 is the length of "<title>". A "</title>" left unescaped in the title would end the part
    // compared too early and fail the case.
    const std::size_t start = out.find("<title>") + 7;
    EXPECT_EQ(out.substr(start, out.find("</title>", start) - start), c.shown) << c.title;
  }
}

TEST(PageRenderTest, HtmlPageDefinesEveryColourClass) {
  std::string out;
  AppendHtmlStart("t", &out);
  AppendHtmlEnd(&out);
  // rfind from position 0 tries only the very start, so this asks whether the page begins with
  // these tags.
  EXPECT_EQ(out.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
  EXPECT_NE(out.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(out.find(".f6 { color: #aa5500; }"), std::string::npos);
  EXPECT_NE(out.find(".f14 { color: #ffff55; }"), std::string::npos);
  EXPECT_NE(out.find(".b7 { background: #aaaaaa; }"), std::string::npos);
  EXPECT_EQ(out.find(".b8"), std::string::npos);  // backgrounds are 0-7
  // 16 is the length of the expected ending, so nothing may follow it.
  EXPECT_EQ(out.substr(out.size() - 16), "</body>\n</html>\n");
}

}  // namespace
}  // namespace viewer
