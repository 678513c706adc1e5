// The POSIX environment on the real system: the program's own path.
#include "platform/posix/posix_environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace platform {
namespace {

TEST(PosixEnvironmentTest, ProgramPathNamesTheRunningProgramEveryTime) {
  PosixEnvironment environment;
  const std::string path = environment.ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/') << path;
  EXPECT_TRUE(path.ends_with("/platform_tests")) << path;
  // The program itself (under an emulator /proc/self/exe is the program
  // run, not the emulator).
  struct stat named;
  ASSERT_EQ(stat(path.c_str(), &named), 0) << path;
  EXPECT_TRUE(S_ISREG(named.st_mode)) << path;
  EXPECT_EQ(access(path.c_str(), X_OK), 0) << path;
  // Kept, not given away: the later callers get the same path.
  EXPECT_EQ(environment.ProgramPath(), path);
  EXPECT_EQ(environment.ProgramPath(), path);
  EXPECT_EQ(environment.ProgramPathSeparator(), '/');
}

}  // namespace
}  // namespace platform
