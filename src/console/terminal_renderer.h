// Drawing the screen model on an ECMA-48 terminal: only the cells that
// differ, each run placed by CUP so the terminal's own wrap and scroll never
// act, always in DOS colours (never the terminal's defaults).
#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace console {

struct RenderOptions {
  bool colour = true;  // false under NO_COLOR: glyphs only, no SGR at all
};

// The SGR parameter of a DOS foreground (0-15) or background (0-7) colour:
// 30 or 40 + (0,4,2,6,1,5,3,7)[n mod 8], and 60 more for foregrounds 8-15
// (bright, never bold). The blink bit is not shown.
int ForegroundSgr(std::uint8_t colour);
int BackgroundSgr(std::uint8_t colour);

// Tracks the colours a terminal has been given and appends only the SGR
// that changes them; the first colour is sent in full as "CSI 0;fg;bg m"
// (attribute 07h: "\x1b[0;37;40m"). Sends nothing when disabled.
class TerminalColours {
 public:
  explicit TerminalColours(bool enabled) : enabled_(enabled) {}
  void Select(std::uint8_t attribute, std::string* out);
  // The terminal's colours are no longer known (after an SGR reset).
  void Forget() { known_ = false; }

 private:
  bool enabled_;
  bool known_ = false;
  int fg_ = 0;
  int bg_ = 0;
};

// Appends to out the bytes that turn a terminal showing `previous` into
// `current`. With previous null the terminal's content is unknown: the
// cursor is hidden, the terminal screen cleared and every cell drawn.
void RenderFrame(const Frame* previous, const Frame& current, RenderOptions options,
                 std::string* out);

// Appends the bytes that hand the terminal back: colours reset, the cursor
// at the console's cursor (1-based) and shown again.
void RenderStop(int cursor_column, int cursor_row, RenderOptions options, std::string* out);

}  // namespace console
