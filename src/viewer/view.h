// tnbul-view: shows bulletins (and templates) as the board shows them to
// its callers, on the terminal or as ANSI, text or HTML files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/page.h"

namespace viewer {

// Input larger than this is refused: no bulletin comes near it, and it
// keeps standard input from a never-ending source in bounds.
constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;
// Pages longer than this are refused (each row holds 160 bytes).
constexpr std::size_t kMaxPageRows = 200000;

// Lays out a file's bytes as the console shows them, from a fresh console:
// attribute 07h, PipeCodes applied, the console's character rules. The
// text ends at the first 1Ah, as DOS text does.
void LayOutBulletin(std::string_view bytes, Page* page);

// Runs the viewer on the arguments after the program name, on the current
// host; returns the exit code: 0, 1 when a file could not be shown, 2 for a
// bad command line.
int RunViewer(const std::vector<std::string>& args);

}  // namespace viewer
