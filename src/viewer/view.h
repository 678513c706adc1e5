// tnbul-view: shows bulletins (and templates) as the board shows them to
// its callers, on the terminal or as ANSI, text or HTML files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pager.h"

namespace viewer {

// Input larger than this is refused: no bulletin comes near it, and it
// keeps standard input from a never-ending source in bounds.
constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;
// A page of more rows than this is no bulletin: it is shown up to there
// and refused.
constexpr std::size_t kMaxPageRows = 200000;

// A name as messages write it: control characters (C0, DEL, and C1 as a
// byte or in UTF-8) as "?", so that a file name cannot set a terminal's
// title or colours; UTF-8 and other bytes as they are. With dos_names the
// name is code page 437, whose 80h-9Fh are letters (Windows).
std::string PrintableName(std::string_view name, bool dos_names = false);

// Runs the viewer on the arguments after the program name, on the current
// host; returns the exit code: 0, 1 when a file could not be shown (or was
// shown only up to a failure) or memory ran out, 2 for a bad command line.
// Each file is read, laid out and written a piece at a time, so memory does
// not grow with its length.
// On a terminal, output longer than the window goes through the pager
// (none when null or --no-pager). With dos_command_line (Windows: names in
// code page 437, from a shell that leaves wildcards to the program), "*"
// and "?" in the last part of a file name are matched against the files
// there.
int RunViewer(const std::vector<std::string>& args, platform::Pager* pager, bool dos_command_line);

}  // namespace viewer
