// Reading the one record of a board file that a run needs, with the failure
// of each step reported at its own site.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "failure/failure.h"

namespace failure {

struct RecordSites {
  Site open;
  Site read;
  Site close;
};

// Opens the file read-only, fills the record from its first byte on and
// closes it. Any failure stops the run at its step's site; a file shorter
// than the record is failure 100 at the read's site; origin is where the
// name came from (StopOnFileFailure).
void ReadFirstRecord(std::string_view dos_name, std::span<std::uint8_t> record,
                     const RecordSites& sites, std::string_view origin);

}  // namespace failure
