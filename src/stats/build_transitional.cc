// Transitional: see build.h. Kept in a file of its own so that nothing but
// the program pulls it in.
#include "driver/run.h"
#include "stats/build.h"

namespace stats {

void BuildStatistics() { BuildStatistics(driver::InclusionAcs); }

}  // namespace stats
