// tnbul-timed OUT ERR COMMAND [ARG...]: runs COMMAND with its input from
// /dev/null, its output to OUT and its errors to ERR, and prints
// "microseconds kilobytes": the wall time from its start to its end and its
// peak resident memory. Only the command is timed: the shell and the files
// around it are set up before the clock starts (a subshell and /usr/bin/time
// around each run added about 5 ms to every figure on the benchmark's
// machine, the same for tnbul and the yardstick). Exits as the command did.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

extern char** environ;

namespace {

long long MicrosecondsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tnbul-timed OUT ERR COMMAND [ARG...]\n");
    return 2;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const long long start = MicrosecondsNow();
  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[3], &files, nullptr, argv + 3, environ);
  if (error != 0) {
    std::fprintf(stderr, "tnbul-timed: cannot start %s (error %d)\n", argv[3], error);
    return 127;
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("tnbul-timed: wait4");
    return 1;
  }
  const long long end = MicrosecondsNow();
  std::printf("%lld %ld\n", end - start, usage.ru_maxrss);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
