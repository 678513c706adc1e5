// Program entry: the Linux host, then the run.
#include "console/screen_video_bios.h"
#include "driver/out_of_memory.h"
#include "driver/run.h"
#include "platform/host.h"
#include "platform/posix/posix_clock.h"
#include "platform/posix/posix_environment.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_process.h"

int main(int argc, char** argv) {
  static platform::PosixFileSystem files;
  static platform::PosixEnvironment environment;
  static platform::PosixProcess process;
  static platform::PosixClock clock;
  static console::ScreenVideoBios video;
  platform::Host& host = platform::CurrentHost();
  host.files = &files;
  host.environment = &environment;
  host.process = &process;
  host.clock = &clock;
  host.video = &video;
  driver::ReportOutOfMemoryAsFailure();
  driver::RunProgram(argc, argv);
}
