/*
 * Turns the difference between two frames into terminal bytes appended to a string, without
 * writing to a terminal itself. RenderFrame goes through the cells row by row, addresses the
 * cursor where a run of changed cells starts, and has TerminalColours send a colour change ahead
 * of the glyph. The colour tracker lives for one call, so with colour on, the first cell drawn in
 * a frame gets its colours in full.
 */
#include "console/terminal_renderer.h"

#include "console/cp437.h"

namespace console {
namespace {

// DOS colour order (blue, green, cyan, red, ...) to ANSI order (red, green,
// yellow, blue, ...).
constexpr int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The recursion writes the leading digits first: 25 calls itself with 2, then adds the 5. n must
// not be negative.
void AppendNumber(int n, std::string* out) {
  if (n >= 10) AppendNumber(n / 10, out);
  out->push_back(static_cast<char>('0' + n % 10));
}

void AppendCursorTo(int column, int row, std::string* out) {
  out->append("\x1b[");
  AppendNumber(row, out);
  out->push_back(';');
  AppendNumber(column, out);
  out->push_back('H');
}

}  // namespace

int ForegroundSgr(std::uint8_t colour) {
  // Colour 9 has the low bits 1, so 30 + 4 + 60 gives 94.
  return 30 + kAnsiOfDos[colour & 0x07] + ((colour & 0x08) != 0 ? 60 : 0);
}

int BackgroundSgr(std::uint8_t colour) { return 40 + kAnsiOfDos[colour & 0x07]; }

void TerminalColours::Select(std::uint8_t attribute, std::string* out) {
  if (!enabled_) return;
  const int fg = ForegroundSgr(attribute & 0x0F);
  // The mask drops the blink bit, so 9Fh selects the same background as 1Fh.
  const int bg = BackgroundSgr((attribute >> 4) & 0x07);
  if (!known_) {
    out->append("\x1b[0;");
    AppendNumber(fg, out);
    out->push_back(';');
    AppendNumber(bg, out);
    out->push_back('m');
  } else if (fg != fg_ && bg != bg_) {
    out->append("\x1b[");
    AppendNumber(fg, out);
    out->push_back(';');
    AppendNumber(bg, out);
    out->push_back('m');
  } else if (fg != fg_) {
    out->append("\x1b[");
    AppendNumber(fg, out);
    out->push_back('m');
  } else if (bg != bg_) {
    out->append("\x1b[");
    AppendNumber(bg, out);
    out->push_back('m');
  }
  known_ = true;
  fg_ = fg;
  bg_ = bg;
}

void RenderFrame(const Frame* previous, const Frame& current, RenderOptions options,
                 std::string* out) {
  if (previous == nullptr) out->append("\x1b[?25l\x1b[2J");
  TerminalColours colours(options.colour);
  for (int r = 0; r < kRows; ++r) {
    if (previous != nullptr && (*previous)[r] == current[r]) continue;
    // Column (0-based) where the terminal's cursor stands after the last
    // cell drawn in this row; -1 when it must be addressed.
    int next_column = -1;
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = current[r][c];
      if (previous != nullptr && (*previous)[r][c] == cell) continue;
      // If cells 5 to 7 changed, just cell 5 is addressed, since each glyph moves the cursor on by
      // one.
      if (c != next_column) AppendCursorTo(c + 1, r + 1, out);
      colours.Select(cell.attribute, out);
      AppendGlyph(cell.character, out);
      next_column = c + 1;
    }
  }
}

void RenderStop(int cursor_column, int cursor_row, RenderOptions options, std::string* out) {
  if (options.colour) out->append("\x1b[0m");
  AppendCursorTo(cursor_column, cursor_row, out);
  out->append("\x1b[?25h");
}

}  // namespace console
