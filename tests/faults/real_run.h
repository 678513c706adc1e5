// Runs the real tnbul binary on a board in a temporary directory, and checks
// afterwards that nothing was lost: the board's files keep their bytes and
// modification times, every bulletin is the previous one or a complete new
// one, and no temporary file is left anywhere in the directory.
//
// The runs use fork/exec and pipes directly: only the product's own code has
// to go through the platform seams. Header-only, since the test binary is
// made of its *_test.cc files.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "boardwriter/boardwriter.h"
#include "support/temp_workspace.h"

namespace faults {

// The three users of the test board: ranked by level, one excluded, one
// whose name holds an escape sequence and a C1 control byte.
inline constexpr char kBoardDescription[] = R"(
[system]
LevelRatio[30] = 2
[user]
Name = "anna karenina"
StatP = 70
StatC = 12
LevelS = 30
[user]
Name = "Esc \x1B[31mape\x9B"
StatP = 9
StatC = 30
LevelS = 20
[user]
Name = "left out"
StatP = 900
LevelS = 40
Excluded = yes
[conference]
EntryAcs[A] = "s10"
)";

// The standard set-up: two pairs, the inclusion condition reads CONFRENC.DAT.
inline constexpr char kRunConfig[] =
    "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n"
    "TEMPLATES\\CALL.TPL BULLETIN\\CALL.TXT\r\n";
inline constexpr char kPostTemplate[] = "Top posters\r\n~PN01}20 ~PP01\r\n~PN02}20 ~PP02\r\n";
inline constexpr char kCallTemplate[] = "~CN01 ~CC01\r\n";
inline constexpr char kPreviousPost[] = "previous post bulletin\r\n";

// A resource limit the child sets on itself just before it starts the
// program: exact, whatever the shell's units (dash counts ulimit -f in
// 512-byte blocks, bash in KiB).
struct ResourceLimit {
  int resource;  // RLIMIT_AS, RLIMIT_NOFILE, RLIMIT_FSIZE
  rlim_t value;  // bytes, or a number of descriptors
};

struct RunResult {
  int exit_code = -1;  // -1 when the process did not exit normally
  int signal = 0;      // the signal that ended it, if any
  bool timed_out = false;
  std::string out;  // standard output (or everything the terminal got)
  std::string err;
};

// A temporary directory under $TMPDIR holding BOARD/ (TARNOVEL.DAT, USERS.DAT,
// CONFRENC.DAT, DataDir pointing at it), TEMPLATES/, BULLETIN/POST.TXT (a
// previous bulletin) and RUN.CFG. Removed with everything in it at the end.
class Workspace {
 public:
  Workspace();
  explicit Workspace(boardwriter::Board board);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }
  void Write(const std::string& relative, std::string_view bytes) const;
  // The bytes of a regular file ("<not a regular file>" for anything else).
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

  // Records the board's files and RUN.CFG (bytes, kind, modification time)
  // and the bulletins as they are now, before the run.
  void TakeSnapshot();
  // After the run: the board's files and RUN.CFG as recorded, no ".tnbul-" temporary
  // file anywhere below the directory.
  void ExpectNothingLost() const;
  // The bulletin's bytes before the run, or nullopt when there was none.
  std::optional<std::string> Previous(const std::string& relative) const;

  // Hands the whole directory to uid/gid 65534 (for runs as that user).
  void GiveToNobody() const;

  // Runs tnbul with cwd = the workspace and a clean environment
  // (TARNOVEL = the board directory, TERM=dumb); standard output is a pipe,
  // so tnbul writes its screen as a transcript when it stops.
  // extra_env adds variables ("NAME=value"); limits, when not empty, is a
  // shell command run first in the same process ("ulimit -n 5").
  // resource_limits are set on the program itself, exactly (setrlimit).
  RunResult Run(const std::vector<std::string>& arguments, bool as_nobody = false,
                const std::vector<std::string>& extra_env = {}, const std::string& limits = "",
                const std::function<void(pid_t)>& while_running = nullptr,
                const std::vector<ResourceLimit>& resource_limits = {}) const;
  // A run under one resource limit.
  RunResult RunUnder(const ResourceLimit& limit, const std::vector<std::string>& arguments) const {
    return Run(arguments, false, {}, "", nullptr, {limit});
  }

 private:
  struct Entry {
    bool regular = false;
    bool directory = false;
    std::string bytes;
    std::int64_t mtime_ns = 0;
  };
  static std::optional<Entry> Look(const std::string& path);

  std::string dir_;
  std::map<std::string, std::optional<Entry>> board_before_;
  std::map<std::string, std::optional<std::string>> bulletins_before_;
};

inline constexpr char kSetpriv[] = "/usr/bin/setpriv";

// True when this process may run a child as uid 65534 (root with setpriv).
inline bool CanRunAsNobody() { return geteuid() == 0 && access(kSetpriv, X_OK) == 0; }

// Runs argv (argv[0] a path) with the environment, cwd and standard output
// on the pipe; kills it after timeout_seconds. while_running, if given, is
// called every few milliseconds until the output ends (to send a signal).
inline RunResult RunProcess(const std::vector<std::string>& argv,
                            const std::vector<std::string>& env, const std::string& cwd,
                            int timeout_seconds,
                            const std::function<void(pid_t)>& while_running = nullptr,
                            const std::vector<ResourceLimit>& limits = {}) {
  RunResult result;
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    ADD_FAILURE() << "pipe: " << errno;
    return result;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    if (null_in < 0 || dup2(null_in, 0) < 0 || dup2(out_pipe[1], 1) < 0 ||
        dup2(err_pipe[1], 2) < 0 || chdir(cwd.c_str()) != 0) {
      _exit(126);
    }
    // Only 0, 1 and 2 go to the program (not even what the test runner
    // left open): a run under a descriptor limit must find every other one free.
    if (close_range(3, ~0U, 0) != 0) {
      for (int fd = 3; fd < 65536; ++fd) close(fd);
    }
    for (const ResourceLimit& limit : limits) {
      struct rlimit value;
      if (getrlimit(limit.resource, &value) != 0) _exit(126);
      value.rlim_cur = limit.value;
      if (setrlimit(limit.resource, &value) != 0) _exit(126);
    }
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << errno;
    close(out_pipe[0]);
    close(err_pipe[0]);
    return result;
  }
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  while (open_fds > 0) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec >= timeout_seconds) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (while_running) while_running(pid);
    if (poll(fds, 2, while_running ? 5 : 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// The lines of a bulletin: every one must end in "\r\n".
inline int CompleteLines(const std::string& bulletin) {
  if (!bulletin.empty() &&
      (bulletin.size() < 2 || bulletin.compare(bulletin.size() - 2, 2, "\r\n") != 0)) {
    return -1;
  }
  int lines = 0;
  for (std::size_t at = bulletin.find("\r\n"); at != std::string::npos;
       at = bulletin.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

// The transcript shows glyphs in UTF-8: "■" is E2 96 A0.
inline constexpr char kErrorPrefix[] = "\xE2\x96\xA0 ERROR   - ";

// Checks the end of a run that StopOnFailure ended: exit code `number` and
// the last output line "Runtime error NNN at SSSS:OOOO." with SSSS the
// subsystem.
inline void ExpectRuntimeError(const RunResult& result, int number, const std::string& subsystem) {
  EXPECT_EQ(result.exit_code, number);
  char head[32];
  std::snprintf(head, sizeof head, "Runtime error %03d at %s:", number, subsystem.c_str());
  const std::size_t line = result.out.rfind("Runtime error ");
  ASSERT_NE(line, std::string::npos) << result.out;
  const std::string last = result.out.substr(line);
  // "Runtime error NNN at SSSS:OOOO.\n" (LF alone, as the whole transcript
  // off a terminal), and nothing after it.
  EXPECT_EQ(last.substr(0, 26), head);
  EXPECT_EQ(last.size(), 32u) << last;
  EXPECT_EQ(last.substr(last.size() >= 2 ? last.size() - 2 : 0), ".\n");
}

// --- Workspace ---

inline Workspace::Workspace()
    : Workspace([] {
        std::string error;
        boardwriter::Board board = boardwriter::ParseBoard(kBoardDescription, &error);
        EXPECT_EQ(error, "");
        return board;
      }()) {}

inline Workspace::Workspace(boardwriter::Board board) {
  dir_ = testsupport::MakeTempDir("faults");
  if (dir_.empty()) return;
  // Readable by the user 65534 that some runs use.
  chmod(dir_.c_str(), 0755);
  for (const char* sub : {"BOARD", "TEMPLATES", "BULLETIN"}) {
    EXPECT_EQ(mkdir(Path(sub).c_str(), 0755), 0) << sub;
  }
  EXPECT_TRUE(boardwriter::SetDataDir(&board, dir_ + "/BOARD/"));
  std::string error;
  EXPECT_TRUE(boardwriter::WriteBoard(board, Path("BOARD"), &error)) << error;
  Write("TEMPLATES/POST.TPL", kPostTemplate);
  Write("TEMPLATES/CALL.TPL", kCallTemplate);
  Write("BULLETIN/POST.TXT", kPreviousPost);
  Write("RUN.CFG", kRunConfig);
}

inline Workspace::~Workspace() { testsupport::RemoveTree(dir_); }

inline void Workspace::Write(const std::string& relative, std::string_view bytes) const {
  std::ofstream file(Path(relative), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(file.good()) << "writing " << relative;
}

inline std::string Workspace::Read(const std::string& relative) const {
  // A FIFO is never opened: that would wait for a writer.
  struct stat info;
  if (stat(Path(relative).c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return "<not a regular file>";
  }
  std::ifstream file(Path(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

inline bool Workspace::Exists(const std::string& relative) const {
  struct stat info;
  return lstat(Path(relative).c_str(), &info) == 0;
}

inline std::optional<Workspace::Entry> Workspace::Look(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  Entry entry;
  entry.regular = S_ISREG(info.st_mode);
  entry.directory = S_ISDIR(info.st_mode);
  entry.mtime_ns = std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
  if (entry.regular) {
    // As root a file without read permission still reads.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    entry.bytes = bytes.str();
  }
  return entry;
}

inline void Workspace::TakeSnapshot() {
  board_before_.clear();
  // The RunConfig is read like the board's files, and must stay as it is too.
  for (const char* name :
       {"BOARD/TARNOVEL.DAT", "BOARD/USERS.DAT", "BOARD/CONFRENC.DAT", "RUN.CFG"}) {
    board_before_[name] = Look(Path(name));
  }
  bulletins_before_.clear();
  DIR* dir = opendir(Path("BULLETIN").c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bulletins_before_["BULLETIN/" + name] = Read("BULLETIN/" + name);
  }
  closedir(dir);
}

inline std::optional<std::string> Workspace::Previous(const std::string& relative) const {
  auto it = bulletins_before_.find(relative);
  if (it == bulletins_before_.end()) return std::nullopt;
  return it->second;
}

inline void Workspace::ExpectNothingLost() const {
  for (const auto& [name, before] : board_before_) {
    SCOPED_TRACE(name);
    const std::optional<Entry> after = Look(Path(name));
    ASSERT_EQ(after.has_value(), before.has_value());
    if (!after) continue;
    EXPECT_EQ(after->regular, before->regular);
    EXPECT_EQ(after->directory, before->directory);
    EXPECT_EQ(after->mtime_ns, before->mtime_ns);
    EXPECT_TRUE(after->bytes == before->bytes) << "the bytes changed";
  }
  // The run is over: directories it was not to list may be listed now.
  testsupport::GiveBackOwnerPermissions(dir_);
  for (const std::string& path : testsupport::TemporaryFilesBelow(dir_)) {
    ADD_FAILURE() << "temporary file left: " << path;
  }
}

inline void Workspace::GiveToNobody() const {
  namespace fs = std::filesystem;
  EXPECT_EQ(lchown(dir_.c_str(), 65534, 65534), 0);
  for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
    EXPECT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
  }
}

inline RunResult Workspace::Run(const std::vector<std::string>& arguments, bool as_nobody,
                                const std::vector<std::string>& extra_env,
                                const std::string& limits,
                                const std::function<void(pid_t)>& while_running,
                                const std::vector<ResourceLimit>& resource_limits) const {
  std::vector<std::string> argv;
  if (as_nobody) {
    argv = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  if (!limits.empty()) {
    argv.insert(argv.end(), {"/bin/sh", "-c", limits + " && exec \"$0\" \"$@\""});
  }
  argv.push_back(TNBUL_BINARY);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TERM=dumb", "TARNOVEL=" + dir_ + "/BOARD"};
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  return RunProcess(argv, env, dir_, 30, while_running, resource_limits);
}

// The run's screen output as one line per row joined: long lines wrap at 80.
inline std::string Unwrapped(std::string out) {
  std::erase(out, '\n');
  return out;
}

// chattr FLAG PATH as root, quietly; true when it took.
inline bool Chattr(const std::string& flag, const std::string& path) {
  return system(("chattr " + flag + " '" + path + "' 2>/dev/null").c_str()) == 0;
}

}  // namespace faults
