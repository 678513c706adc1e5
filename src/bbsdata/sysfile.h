// The system record, read once from HomeDir + "TARNOVEL.DAT".
#pragma once

#include "bbsdata/board_state.h"
#include "bbsdata/layout.h"
#include "text/short_string.h"

namespace bbsdata {

// HomeDir + "TARNOVEL.DAT": the system file's name.
text::ShortString SystemFileName();

// Reads the first 9471 bytes of HomeDir + "TARNOVEL.DAT" (read-only); any
// failure stops the run (a short file is failure 100). Into Board().SystemRecord.
// home_dir_origin: where HomeDir came from, said with a failure.
void ReadSystemRecord(std::string_view home_dir_origin);

}  // namespace bbsdata
