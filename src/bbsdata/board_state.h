// The board files' part of the run state, and its reset.
#pragma once

namespace bbsdata {

// Back to the start of a run: SystemRecord and CurrentUser all zero,
// UserIndex 0, HomeDir empty, the user file closed (its handle dropped, not
// closed: the host it came from may be gone) and no pass under way.
void ResetRunState();

}  // namespace bbsdata
