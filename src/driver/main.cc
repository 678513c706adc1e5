// Program entry: the Linux host, then the run.
#include "console/screen_video_bios.h"
#include "driver/out_of_memory.h"
#include "driver/run.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  static console::ScreenVideoBios video;
  platform::UseRealHost(&video);
  driver::ReportOutOfMemoryAsFailure();
  driver::RunProgram(argc, argv);
}
