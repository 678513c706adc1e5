// tnbul --json FILE: the nine tables as one UTF-8 JSON document, for a web
// page or a chat bot. The format is doc/json.md; "format": 1 stays as it is
// (a change that breaks a reader would be format 2).
#pragma once

#include <string>

#include "stats/build.h"
#include "text/short_string.h"

namespace bulletin {

struct JsonHead {
  std::string made;             // "2026-12-25T04:30", the board's local time
  text::ShortString inclusion;  // RunConfig line 1 as read
  stats::PassCounts counts;
};

// The document, from the tables as the pass left them (and the period of
// --since, if any). Each ranked user is loaded for its names, so
// CurrentUser changes: the bulletins must be written before.
std::string TablesJson(const JsonHead& head);

// Writes the document to the file named (a DOS name, spelled as given) as
// a bulletin is written, never over a file of the run (ProtectRunFiles); a
// failure stops the run as one of a bulletin does.
void WriteJsonFile(const text::ShortString& dos_name, const std::string& document,
                   const text::ShortString& config_name);

}  // namespace bulletin
