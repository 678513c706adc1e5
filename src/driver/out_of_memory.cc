#include "driver/out_of_memory.h"

#include <cstddef>
#include <new>

#include "console/console.h"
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

// The allocator calls this when it finds no memory: the reserve goes back
// for the way out, and std::bad_alloc stops the run at its top.
void OnOutOfMemory() {
  if (reserve != nullptr) {
    delete[] reserve;
    reserve = nullptr;
    throw std::bad_alloc();
  }
  // Out of memory again on the way out, or before the reserve was set
  // aside: only the report line, which needs none.
  platform::Proc().WriteStdout(console::OnTerminal() ? "Runtime error 203 at 0001:0010.\r\n"
                                                     : "Runtime error 203 at 0001:0010.\n");
  platform::Proc().Exit(platform::kOutOfMemory);
}

}  // namespace

failure::RunStop OutOfMemoryStop() { return {platform::kOutOfMemory, true, kOutOfMemorySite}; }

void ReportOutOfMemoryAsFailure() {
  std::set_new_handler(OnOutOfMemory);
  reserve = new char[kReserveBytes];
}

}  // namespace driver
