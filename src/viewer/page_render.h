// The forms a page is shown in, all in one place so they agree: a terminal
// (the console's own colour table and NO_COLOR), plain UTF-8 text, ANSI
// files (code page 437 or UTF-8) and HTML. Each shows the page's rows up to
// the last one that shows something (ShownRowCount).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/terminal_renderer.h"
#include "viewer/page.h"

namespace viewer {

// On a terminal: every row in full 80 cells in the console's colours
// (bright as 90-97), "\x1b[0m\n" after each, so the terminal's own line
// ends and scrolling do the rest and the shell prompt comes out below in
// the terminal's colours. Without colour, the same as RenderPageText.
void RenderPageForTerminal(const Page& page, console::RenderOptions options, std::string* out);

// Plain UTF-8 glyphs without colours, trailing blanks cut, "\n" line ends,
// as the console's transcript; rows without any glyph at the end dropped.
void RenderPageText(const Page& page, std::string* out);

enum class AnsiGlyphs { kCp437, kUtf8 };

// An ANSI file for boards and ANSI terminals: colours as SGR the classic
// way (bright foregrounds as bold, "1;30"-"1;37", so DOS-era terminals show
// them), every row cut after its last cell that shows something and ended
// with "\x1b[0m\r\n"; a row of all 80 cells relies on the wrap instead
// (a DOS terminal wraps at once, an ECMA-48 one on the next character:
// either way the next character starts the next row), and the row after it
// writes at least one cell. In code page 437 the bytes that terminals or
// links act on (ControlByteReplaced) are written as "?"; in UTF-8 every
// glyph is printable as it is.
void RenderPageAnsi(const Page& page, AnsiGlyphs glyphs, std::string* out);

// True for the code page 437 bytes an ANSI file never carries as they are:
// NUL, BEL, BS, HT, LF, VT, FF, CR, SO, SI, XON, XOFF, SUB (the DOS end of
// text), ESC and DEL.
bool ControlByteReplaced(std::uint8_t c);

// The 16 DOS colours as 0xRRGGBB (the VGA text palette).
std::uint32_t DosColourRgb(std::uint8_t colour);

// An HTML5 page: AppendHtmlStart, one AppendHtmlBlock per page, then
// AppendHtmlEnd. The title is taken as UTF-8 (invalid sequences and control
// characters become U+FFFD); everything from the page is text, escaped.
void AppendHtmlStart(std::string_view title, std::string* out);
// An 80-column block: a <pre> in a monospace font on black, a span per run
// of one colour, the glyphs as Unicode.
void AppendHtmlBlock(const Page& page, std::string* out);
void AppendHtmlEnd(std::string* out);

}  // namespace viewer
