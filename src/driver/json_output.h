// Where --json FILE goes: a file written as a bulletin is, or with "-"
// standard output, which then carries the document alone.
#pragma once

#include <string>

#include "stats/build.h"

namespace driver {

// With --json -, before the console starts: the screen (as a transcript at
// the end) and a "Runtime error" line go to standard error from here on,
// so that standard output holds nothing but the document.
void KeepStandardOutputForJson();
// After the end of the run has written its last line: the host's process
// back as the host set it.
void GiveBackStandardOutput();

// After the bulletins: the document of the tables of this run, to the file
// that --json names or to standard output. A failure stops the run as one
// of a bulletin does.
void WriteJson(const std::string& target, const stats::PassCounts& counts);

}  // namespace driver
