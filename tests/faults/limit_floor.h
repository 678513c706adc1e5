// Where a resource limit starts to matter, measured on this machine. How
// much address space (or how many descriptors) the loader needs before the
// program's first instruction depends on the kernel, the C library and the
// loader, so no such number is written into a test: each test measures its
// floor first, then runs just below and just above the points it is about.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "faults/real_run.h"

namespace faults {

// The smallest value in (low, high], a multiple of step above low, for
// which holds() is true, given that it is false at low and true at high.
inline rlim_t SmallestWhere(rlim_t low, rlim_t high, rlim_t step,
                            const std::function<bool(rlim_t)>& holds) {
  while (high - low > step) {
    const rlim_t middle = low + (high - low) / step / 2 * step;
    (holds(middle) ? high : low) = middle;
  }
  return high;
}

// True when, under the limit, the program starts and reaches its first
// file: asked for a RunConfig that is not there, it says so.
inline bool ReachesItsFirstFile(const Workspace& workspace, const ResourceLimit& limit) {
  const RunResult result = workspace.RunUnder(limit, {"MISSING.CFG"});
  return result.exit_code == 1 && result.out.find("Couldn't find MISSING.CFG") != std::string::npos;
}

// A measured floor: the value, or why none could be established (for the
// test's GTEST_SKIP).
struct Floor {
  std::optional<rlim_t> value;
  std::string unknown_because;
};

// The smallest value of the resource's limit, in steps from low up to high,
// under which the program still starts and reaches its first file.
inline Floor MeasureFloor(int resource, rlim_t low, rlim_t high, rlim_t step) {
  Workspace workspace;
  if (!ReachesItsFirstFile(workspace, {resource, high})) {
    return {std::nullopt, "the program does not reach its first file even under a limit of " +
                              std::to_string(high) + ": no floor to measure from"};
  }
  if (ReachesItsFirstFile(workspace, {resource, low})) return {low, ""};
  return {SmallestWhere(low, high, step,
                        [&](rlim_t value) {
                          return ReachesItsFirstFile(workspace, {resource, value});
                        }),
          ""};
}

// The page size: address-space limits are counted in pages.
inline rlim_t PageSize() { return static_cast<rlim_t>(sysconf(_SC_PAGESIZE)); }

}  // namespace faults
