// The forms a page is shown in, all in one place so they agree: a terminal
// (the console's own colour table and NO_COLOR), plain UTF-8 text, ANSI
// files (code page 437 or UTF-8) and HTML. Each takes the page's rows as
// the layout hands them on (RowSink), appends its bytes to an output string
// that the caller may empty between rows, and shows the rows up to the last
// one that shows something: rows that show nothing are held until a row
// that does comes, and End drops those still held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/terminal_renderer.h"
#include "viewer/page.h"

namespace viewer {

class PageRenderer : public RowSink {
 public:
  virtual ~PageRenderer() = default;
  // After the last row: what closes the form.
  virtual void End() = 0;
};

// Rows held back, equal neighbours as one run, so that a long stretch of
// blank lines takes one entry.
class HeldRows {
 public:
  void Hold(const console::Row& row);
  template <class Show>
  void Release(Show&& show) {
    for (const auto& [row, count] : runs_) {
      for (std::size_t i = 0; i < count; ++i) show(row);
    }
    runs_.clear();
  }
  void Drop() { runs_.clear(); }
  // A blank row (shows false) is held; any other is shown after the rows
  // held before it.
  template <class Show>
  void Take(const console::Row& row, bool shows, Show&& show) {
    if (!shows) {
      Hold(row);
      return;
    }
    Release(show);
    show(row);
  }

 private:
  std::vector<std::pair<console::Row, std::size_t>> runs_;
};

// Plain UTF-8 glyphs without colours, trailing blanks cut, "\n" line ends,
// as the console's transcript; rows without any glyph at the end dropped.
class TextRenderer : public PageRenderer {
 public:
  explicit TextRenderer(std::string* out) : out_(out) {}
  void TakeRow(const console::Row& row) override;
  void End() override { held_.Drop(); }

 private:
  std::string* out_;
  HeldRows held_;
};

// On a terminal: every row in full 80 cells in the console's colours
// (bright as 90-97), "\x1b[0m\n" after each, so the terminal's own line
// ends and scrolling do the rest and the shell prompt comes out below in
// the terminal's colours. Without colour, the same as TextRenderer.
class TerminalRenderer : public PageRenderer {
 public:
  TerminalRenderer(console::RenderOptions options, std::string* out)
      : options_(options), out_(out), text_(out) {}
  void TakeRow(const console::Row& row) override;
  void End() override;

 private:
  void Show(const console::Row& row);
  console::RenderOptions options_;
  std::string* out_;
  TextRenderer text_;
  HeldRows held_;
};

enum class AnsiGlyphs { kCp437, kUtf8 };

// SGR the classic way: bright foregrounds as bold, which only a reset
// turns off.
class ClassicColours {
 public:
  void Select(std::uint8_t attribute, std::string* out);
  void Forget() { known_ = false; }

 private:
  bool known_ = false;
  bool bold_ = false;
  int fg_ = 0;
  int bg_ = 0;
};

// An ANSI file for boards and ANSI terminals: colours as SGR the classic
// way (bright foregrounds as bold, "1;30"-"1;37", so DOS-era terminals show
// them), every row cut after its last cell that shows something and ended
// with "\x1b[0m\r\n"; a row of all 80 cells relies on the wrap instead
// (a DOS terminal wraps at once, an ECMA-48 one on the next character:
// either way the next character starts the next row), and the row after it
// writes at least one cell. In code page 437 the bytes that terminals or
// links act on (ControlByteReplaced) are written as "?"; in UTF-8 every
// glyph is printable as it is.
class AnsiRenderer : public PageRenderer {
 public:
  AnsiRenderer(AnsiGlyphs glyphs, std::string* out) : glyphs_(glyphs), out_(out) {}
  void TakeRow(const console::Row& row) override;
  void End() override;

 private:
  void Show(const console::Row& row);
  AnsiGlyphs glyphs_;
  std::string* out_;
  HeldRows held_;
  ClassicColours colours_;
  bool after_full_row_ = false;
};

// True for the code page 437 bytes an ANSI file never carries as they are:
// NUL, BEL, BS, HT, LF, VT, FF, CR, SO, SI, XON, XOFF, SUB (the DOS end of
// text), ESC and DEL, and the C1 controls an 8-bit terminal takes as CSI,
// ST or the start of a control string it swallows up to ST: DCS, SOS, OSC,
// PM and APC (9Bh, 9Ch, 90h, 98h, 9Dh, 9Eh, 9Fh).
bool ControlByteReplaced(std::uint8_t c);

// An HTML5 page: AppendHtmlStart, one HtmlBlockRenderer per page, then
// AppendHtmlEnd. The title is taken as UTF-8 (invalid sequences and control
// characters become U+FFFD); everything from the page is text, escaped.
void AppendHtmlStart(std::string_view title, std::string* out);
// An 80-column block: a <pre> in a monospace font on black, a span per run
// of one colour, the glyphs as Unicode.
class HtmlBlockRenderer : public PageRenderer {
 public:
  explicit HtmlBlockRenderer(std::string* out);
  void TakeRow(const console::Row& row) override;
  void End() override;

 private:
  void Show(const console::Row& row);
  std::string* out_;
  HeldRows held_;
  bool first_row_ = true;
};
void AppendHtmlEnd(std::string* out);

}  // namespace viewer
