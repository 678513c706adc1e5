// tnbul-timed OUT ERR COMMAND [ARG...]: runs COMMAND with its input from
// /dev/null, its output to OUT and its errors to ERR, and prints
// "microseconds kilobytes": the wall time from its start to its end and its
// peak resident memory. Only the command is timed: the shell and the files
// around it are set up before the clock starts (a subshell and /usr/bin/time
// around each run added about 5 ms to every figure on the benchmark's
// machine, the same for tnbul and the yardstick). Exits as the command did.
//
// Unless OUT is /dev/null, the output goes through a pipe that this program
// empties as it comes, as cron's mail does, and is written to OUT once the
// clock has stopped. Written into OUT itself, truncated from the run before,
// ext4 pushed it to the disk at its close (auto_da_alloc): 0.8 ms of a pass
// of 1,000 users, 2.87 ms against 1.80 into /dev/null; through the pipe it
// took 1.84, against 1.88 into /dev/null in the same rounds.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  const bool capture = std::strcmp(argv[1], "/dev/null") != 0;
  int out_pipe[2] = {-1, -1};
  if (capture && pipe2(out_pipe, O_CLOEXEC) != 0) {
    std::perror("tnbul-timed: pipe");
    return 1;
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  if (capture) {
    posix_spawn_file_actions_adddup2(&files, out_pipe[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&files, 2, argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const long long start = MicrosecondsNow();
  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[3], &files, nullptr, argv + 3, environ);
  if (error != 0) {
    std::fprintf(stderr, "tnbul-timed: cannot start %s (error %d)\n", argv[3], error);
    return 127;
  }
  // A plain buffer: the C++ library loaded for a string would raise this
  // program's own memory, which the child's peak starts from (about 0.7 MiB).
  char* output = nullptr;
  std::size_t used = 0;
  if (capture) {
    close(out_pipe[1]);
    char buffer[1 << 16];
    ssize_t got;
    while ((got = read(out_pipe[0], buffer, sizeof buffer)) > 0) {
      char* grown = static_cast<char*>(std::realloc(output, used + static_cast<std::size_t>(got)));
      if (grown == nullptr) {
        std::perror("tnbul-timed: output");
        return 1;
      }
      output = grown;
      std::memcpy(output + used, buffer, static_cast<std::size_t>(got));
      used += static_cast<std::size_t>(got);
    }
    close(out_pipe[0]);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("tnbul-timed: wait4");
    return 1;
  }
  const long long end = MicrosecondsNow();
  if (capture) {
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(output, 1, used, out) != used || std::fclose(out) != 0) {
      std::perror(argv[1]);
      return 1;
    }
  }
  std::free(output);
  std::printf("%lld %ld\n", end - start, usage.ru_maxrss);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
