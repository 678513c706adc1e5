// The built-in help screen shown by FatalError in rows 1 to 17.
#pragma once

#include <array>

#include "console/screen.h"

namespace console {

constexpr int kHelpScreenRows = 17;

// The 1360 cells of rows 1 to 17, row by row.
extern const std::array<Cell, kColumns * kHelpScreenRows> HelpScreenCells;

// Writes the help screen into rows 1 to 17 of the console's screen; the
// cursor stays where it is.
void ShowHelpScreen();

// The notice and contact lines shared by the help screen and the banner;
// each fits columns 3 to 79 (at most 77 characters).
extern const char kNoticeLine[];
extern const char kContactLine[];

}  // namespace console
