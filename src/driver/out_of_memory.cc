#include "driver/out_of_memory.h"

#include <cstddef>
#include <new>

#include "failure/failure.h"
#include "platform/failure_numbers.h"
#include "platform/host.h"

namespace driver {
namespace {

constexpr failure::Site kOutOfMemorySite{failure::Subsystem::kDriver, 0x0010};

// Given back when memory runs out, so that the way out (the temporary file
// removed, the screen's transcript, the report line) has what it needs.
constexpr std::size_t kReserveBytes = 256 * 1024;
char* reserve = nullptr;

// The allocator calls this instead of throwing, so no half-done step can
// go on past the failure: it never returns.
void OnOutOfMemory() {
  if (reserve != nullptr) {
    delete[] reserve;
    reserve = nullptr;
    failure::StopOnFailure(platform::kOutOfMemory, kOutOfMemorySite);
  }
  // Out of memory again on the way out, or before the reserve was set
  // aside: only the report line, which needs none.
  platform::Proc().WriteStdout("Runtime error 203 at 0001:0010.\r\n");
  platform::Proc().Exit(platform::kOutOfMemory);
}

}  // namespace

void ReportOutOfMemoryAsFailure() {
  std::set_new_handler(OnOutOfMemory);
  reserve = new char[kReserveBytes];
}

}  // namespace driver
