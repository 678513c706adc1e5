// The system record, read once from HomeDir + "TARNOVEL.DAT".
#pragma once

#include "bbsdata/layout.h"

namespace bbsdata {

extern SystemRecordBytes SystemRecord;

// Reads the first 9471 bytes of HomeDir + "TARNOVEL.DAT" (read-only); any
// failure stops the run (a short file is failure 100).
void ReadSystemRecord();

}  // namespace bbsdata
