// The console: an exact 80x25 DOS text screen (screen.h) shown on the host.
//
// On a terminal the screen is drawn with ECMA-48 sequences
// (terminal_renderer.h), only what changed and at most about every 30 ms,
// with a final flush when the console stops. Off a terminal (cron, a pipe)
// nothing is drawn while running, and stopping writes a plain UTF-8
// transcript to standard output (transcript.h): the rows that scrolled off
// the top, then the final screen.
#pragma once

#include <cstdint>

#include "console/screen.h"

namespace console {

// Least time between two draws on a terminal.
constexpr std::uint64_t kDrawIntervalMillis = 30;

// How standard output is shown, decided from the host: a terminal (not
// TERM=dumb, which cannot address its cursor) and colour unless NO_COLOR is
// set to anything non-empty.
struct OutputChoice {
  bool on_terminal = false;
  bool colour = true;
};
OutputChoice ChooseOutput();

// Prepares the console: start-up attribute 07h, cursor at column 1, row 1,
// a blank screen model, no break handler; decides once whether standard
// output is a terminal and whether NO_COLOR is set. Resets everything, so
// tests call it first.
void StartConsole();

// Writes one character at the cursor in CurrentAttribute, with the character
// rules of the DOS console (CR, LF with scrolling, BS, BEL, immediate wrap).
void PutChar(std::uint8_t c);
// Moves the cursor to a 1-based column and row; outside the screen the
// cursor stays where it is.
void GotoXY(int column, int row);
// Every cell becomes a space in CurrentAttribute; cursor to column 1, row 1.
void ClearScreen();
void SetForeground(std::uint8_t colour);  // 0-15, clears the blink bit
void SetBackground(std::uint8_t colour);  // 0-7
std::uint8_t CurrentAttribute();

// The screen model itself (read by tests; the help screen writes its cells
// into it directly).
Screen& TheScreen();

// Called by the writer after each console write: draws what is due and, when
// a keyboard break is pending, writes "^C" and a line break and calls the
// break handler once (the run's stops the run from there).
void AfterConsoleWrite();
// The keyboard-break half of AfterConsoleWrite, for long work between writes.
void CheckKeyboardBreak();
void SetBreakHandler(void (*handler)());
// While one lives, a keyboard break waits (writes look at the keyboard
// again once it is gone): what a group of lines reports happened together.
class BreakHold {
 public:
  BreakHold();
  ~BreakHold();
  BreakHold(const BreakHold&) = delete;
  BreakHold& operator=(const BreakHold&) = delete;
};

// True when the console draws on a terminal; false when it writes a
// transcript at the end (standard output not a terminal, or TERM=dumb).
bool OnTerminal();

// Draws everything that is pending now (ignores the 30 ms pacing).
void FlushConsole();
// The last step of every way out: final flush, colours reset, cursor shown
// and left where the console's cursor is; off a terminal, the transcript.
// Safe to call more than once; only the first call does anything.
void StopConsole();

}  // namespace console
