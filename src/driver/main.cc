// Program entry: the Linux host, then the run.
#include "driver/out_of_memory.h"
#include "driver/run.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  platform::UseRealHost();
  driver::ReportOutOfMemoryAsFailure();
  platform::Proc().Exit(driver::RunProgram(argc, argv));
}
