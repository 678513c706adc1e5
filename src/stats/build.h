// The statistics pass and its progress display.
#pragma once

namespace stats {

void ShowBanner();
void BuildStatistics();

}  // namespace stats
