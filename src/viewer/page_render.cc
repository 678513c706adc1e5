/*
 * Encodes finished page rows as bytes appended to a caller's string. TakeRow goes through
 * HeldRows, which delays rows that show nothing and lets the others reach the code that writes
 * them; End discards what is still delayed and adds any closing bytes. The ANSI renderer carries
 * colour and wrap state from one row to the next, so its rows must come in page order. The output
 * of HTML blocks belongs between AppendHtmlStart and AppendHtmlEnd.
 */
#include "viewer/page_render.h"

#include "console/cp437.h"
#include "console/transcript.h"

namespace viewer {
namespace {

// Indexed by the attribute's own colour number, where bit 0 is blue, bit 1 green and bit 2 red.
// Entry 6 leaves that pattern: it is brown, not dark yellow.
constexpr std::uint32_t kDosRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The number of leading cells of a row that hold everything it shows.
int ShownCellCount(const console::Row& row) {
  int n = console::kColumns;
  while (n > 0 && !CellShowsSomething(row[n - 1])) --n;
  return n;
}

// Recursion writes the higher digits first: 107 goes through 10 and 1, then adds "0" and "7". n
// must not be negative.
void AppendNumber(int n, std::string* out) {
  if (n >= 10) AppendNumber(n / 10, out);
  out->push_back(static_cast<char>('0' + n % 10));
}

void AppendHtmlEscaped(char16_t code_point, std::string* out) {
  switch (code_point) {
    case '&':
      out->append("&amp;");
      return;
    case '<':
      out->append("&lt;");
      return;
    case '>':
      out->append("&gt;");
      return;
    case '"':
      out->append("&quot;");
      return;
    default:
      console::AppendUtf8(code_point, out);
  }
}

// Decodes UTF-8 leniently: every byte that does not start a well-formed
// sequence of a character HTML allows in text becomes U+FFFD.
void AppendSafeTitle(std::string_view title, std::string* out) {
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(title[k]); };
  while (i < title.size()) {
    const unsigned char b = byte(i);
    unsigned code = 0xFFFD;
    std::size_t length = 1;
    std::size_t need = 0;
    unsigned lowest = 0;
    if (b < 0x80) {
      code = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      need = 1, code = b & 0x1F, lowest = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, code = b & 0x0F, lowest = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, code = b & 0x07, lowest = 0x10000;
    }
    if (need > 0) {
      bool ok = true;
      for (std::size_t k = 1; ok && k <= need; ++k) {
        if (i + k >= title.size() || (byte(i + k) & 0xC0) != 0x80) {
          ok = false;
        } else {
          code = (code << 6) | (byte(i + k) & 0x3F);
        }
      }
      // lowest rejects overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to the
      // surrogate D800 and is rejected too. On failure length stays 1, so decoding resumes at the
      // very next byte and a valid character after a broken one is not lost.
      if (ok && code >= lowest && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
        length = need + 1;
      } else {
        code = 0xFFFD;
      }
    }
    // Controls (C0 but tab, DEL, C1) and noncharacters are not allowed.
    const bool control = (code < 0x20 && code != '\t') || (code >= 0x7F && code <= 0x9F);
    // The mask catches the last two code points of each plane, such as FFFE and 1FFFF.
    const bool nonchar = (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
    if (control || (nonchar && code != 0xFFFD)) code = 0xFFFD;
    if (code < 0x10000) {
      AppendHtmlEscaped(static_cast<char16_t>(code), out);
    } else {
      // The code does not fit a char16_t, but its four bytes have just been checked and need no
      // escaping, so they are copied as they stand.
      out->append(title.substr(i, length));
    }
    i += length;
  }
}

void AppendHexColour(std::uint32_t rgb, std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->push_back('#');
  // Starting at bit 20 always gives six digits, leading zeros included: 0x0000AA becomes #0000aa.
  for (int shift = 20; shift >= 0; shift -= 4) out->push_back(kHex[(rgb >> shift) & 0xF]);
}

}  // namespace

bool ControlByteReplaced(std::uint8_t c) {
  switch (c) {
    case 0x00:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x11:
    case 0x13:
    case 0x1A:
    case 0x1B:
    case 0x7F:
    case 0x90:  // DCS
    case 0x98:  // SOS
    case 0x9B:  // CSI
    case 0x9C:  // ST
    case 0x9D:  // OSC
    case 0x9E:  // PM
    case 0x9F:  // APC
      return true;
    default:
      return false;
  }
}

void HeldRows::Hold(const console::Row& row) {
  // Only the latest run is compared, so Release can replay the rows in their original order.
  if (!runs_.empty() && runs_.back().first == row) {
    ++runs_.back().second;
  } else {
    runs_.emplace_back(row, 1);
  }
}

void TextRenderer::TakeRow(const console::Row& row) {
  // Here a glyph decides, not RowIsEmpty: a row of coloured blanks would come out as an empty line
  // in plain text.
  held_.Take(row, RowHasGlyph(row),
             [&](const console::Row& shown) { console::AppendPlainRow(shown, out_); });
}

void TerminalRenderer::Show(const console::Row& row) {
  // The colour state starts afresh with each row because the reset at the end of the previous one
  // has cleared the terminal's colours.
  console::TerminalColours colours(true);
  for (const console::Cell& cell : row) {
    colours.Select(cell.attribute, out_);
    console::AppendGlyph(cell.character, out_);
  }
  out_->append("\x1b[0m\n");
}

void TerminalRenderer::TakeRow(const console::Row& row) {
  if (!options_.colour) {
    text_.TakeRow(row);
    return;
  }
  held_.Take(row, !RowIsEmpty(row), [&](const console::Row& shown) { Show(shown); });
}

void TerminalRenderer::End() {
  // TakeRow fills just one of the two holds, depending on options_.colour, so dropping both serves
  // either setting.
  text_.End();
  held_.Drop();
}

void ClassicColours::Select(std::uint8_t attribute, std::string* out) {
  const bool bold = (attribute & 0x08) != 0;
  const int fg = console::ForegroundSgr(attribute & 0x07);
  const int bg = console::BackgroundSgr((attribute >> 4) & 0x07);
  // Losing bold takes a reset, which also clears both colours, so they are written again even if
  // unchanged: 0Fh to 07h gives 0, then foreground and background. The same full form is used when
  // the terminal's state is not known.
  if (!known_ || (bold_ && !bold)) {
    out->append(bold ? "\x1b[0;1;" : "\x1b[0;");
    AppendNumber(fg, out);
    out->push_back(';');
    AppendNumber(bg, out);
    // Only what differs is written: 07h to 0Fh adds just "1". A change of the blink bit alone
    // writes nothing, since none of the three values includes it.
    out->push_back('m');
  } else if (bold != bold_ || fg != fg_ || bg != bg_) {
    out->append("\x1b[");
    bool first = true;
    auto part = [&](int n) {
      if (!first) out->push_back(';');
      AppendNumber(n, out);
      first = false;
    };
    if (bold && !bold_) part(1);
    if (fg != fg_) part(fg);
    if (bg != bg_) part(bg);
    out->push_back('m');
  }
  known_ = true;
  bold_ = bold;
  fg_ = fg;
  bg_ = bg;
}

void AnsiRenderer::Show(const console::Row& row) {
  int cells = ShownCellCount(row);
  // An empty row after a full one would leave an ECMA-48 terminal on the
  // full row (its wrap is still pending) and a DOS one on the next.
  if (after_full_row_ && cells == 0) cells = 1;
  for (int c = 0; c < cells; ++c) {
    colours_.Select(row[c].attribute, out_);
    const std::uint8_t ch = row[c].character;
    if (glyphs_ == AnsiGlyphs::kUtf8) {
      // Must be tested before ControlByteReplaced, which is true for 00h as well and would turn a
      // blank into "?".
      console::AppendGlyph(ch, out_);
    } else if (ch == 0x00) {
      out_->push_back(' ');  // shows as a blank anyway
    } else if (ControlByteReplaced(ch)) {
      out_->push_back('?');
    } else {
      out_->push_back(static_cast<char>(ch));
    }
  }
  // A full row gets neither reset nor line end, so its colours stay in force and Select may build
  // on them in the next row.
  after_full_row_ = cells == console::kColumns;
  if (!after_full_row_) {
    out_->append("\x1b[0m\r\n");
    // The reset just written has undone the colours Select remembers; without this the next row
    // could leave out codes it needs.
    colours_.Forget();
  }
}

void AnsiRenderer::TakeRow(const console::Row& row) {
  held_.Take(row, !RowIsEmpty(row), [&](const console::Row& shown) { Show(shown); });
}

void AnsiRenderer::End() {
  held_.Drop();
  // A full last row has had no reset yet, and its colours would spill into whatever follows the
  // file.
  if (after_full_row_) out_->append("\x1b[0m");
}

void AppendHtmlStart(std::string_view title, std::string* out) {
  out->append(
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  AppendSafeTitle(title, out);
  out->append(
      "</title>\n<style>\n"
      "body { margin: 0; padding: 16px; background: #202020; }\n"
      "pre.tnbul { width: 80ch; margin: 0 0 16px 0; padding: 0; overflow: hidden;"
      " background: #000000; color: #aaaaaa; font-size: 16px; line-height: normal;"
      " font-family: \"DejaVu Sans Mono\", \"Cascadia Mono\", Consolas, \"Liberation Mono\","
      " monospace; }\n");
  for (int c = 0; c < 16; ++c) {
    out->append(".f");
    AppendNumber(c, out);
    out->append(" { color: ");
    AppendHexColour(kDosRgb[c], out);
    out->append("; }\n");
  }
  // Eight are enough: Show takes the background from three bits, while the foreground has four.
  for (int c = 0; c < 8; ++c) {
    out->append(".b");
    AppendNumber(c, out);
    out->append(" { background: ");
    AppendHexColour(kDosRgb[c], out);
    out->append("; }\n");
  }
  out->append("</style>\n</head>\n<body>\n");
}

HtmlBlockRenderer::HtmlBlockRenderer(std::string* out) : out_(out) {
  // The parser drops a line end right after <pre>, so an empty first row
  // needs one of its own.
  out_->append("<pre class=\"tnbul\">\n");
}

void HtmlBlockRenderer::Show(const console::Row& row) {
  // The line end goes before each row but the first, so no empty line is left in front of the
  // closing tag.
  if (!first_row_) out_->push_back('\n');
  first_row_ = false;
  const int cells = ShownCellCount(row);
  int c = 0;
  while (c < cells) {
    const std::uint8_t attribute = row[c].attribute;
    const int fg = attribute & 0x0F;
    const int bg = (attribute >> 4) & 0x07;
    // Grey on black is what the pre.tnbul style already gives, so 07h needs no span. 1Eh gets the
    // class "f14 b1", and 17h only "b1".
    const bool plain = fg == 7 && bg == 0;
    if (!plain) {
      out_->append("<span class=\"");
      if (fg != 7) {
        out_->push_back('f');
        AppendNumber(fg, out_);
      }
      if (bg != 0) {
        if (fg != 7) out_->push_back(' ');
        out_->push_back('b');
        AppendNumber(bg, out_);
      }
      out_->append("\">");
    }
    // Blink is not shown, so only the colours end a run.
    for (; c < cells && (row[c].attribute & 0x7F) == (attribute & 0x7F); ++c) {
      AppendHtmlEscaped(console::Cp437Glyph(row[c].character), out_);
    }
    if (!plain) out_->append("</span>");
  }
}

void HtmlBlockRenderer::TakeRow(const console::Row& row) {
  held_.Take(row, !RowIsEmpty(row), [&](const console::Row& shown) { Show(shown); });
}

void HtmlBlockRenderer::End() {
  held_.Drop();
  out_->append("</pre>\n");
}

void AppendHtmlEnd(std::string* out) { out->append("</body>\n</html>\n"); }

}  // namespace viewer
