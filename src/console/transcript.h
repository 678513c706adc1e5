// The plain transcript written when standard output is not a terminal (cron,
// a pipe, CI): the rows that scrolled off the top, then the final screen, as
// UTF-8 glyph text with "\n" line ends. Trailing blanks of each row are cut
// and trailing empty rows dropped; there are no escape sequences and no
// colours.
#pragma once

#include <string>

#include "console/screen.h"

namespace console {

void RenderTranscript(const Screen& screen, std::string* out);

// One row as the transcript writes it: glyphs, trailing blanks cut, "\n".
void AppendPlainRow(const Row& row, std::string* out);

}  // namespace console
