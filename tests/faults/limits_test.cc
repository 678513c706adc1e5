// Runs under the limits a host may set, and in directories a service
// account may meet: few file descriptors, a file-size limit, names at the
// length limit, directories that may be searched but not listed, and the
// directory sync that makes a replaced bulletin survive a power cut.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "faults/fault_case.h"
#include "faults/limit_floor.h"

namespace faults {
namespace {

using B = Bulletin;

// The sanitizers reserve terabytes of address space and need descriptors of
// their own (a pipe to probe memory), so runs under such limits say nothing
// about the program in a sanitized build.
#if defined(__SANITIZE_ADDRESS__)
#define TNBUL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TNBUL_ADDRESS_SANITIZER 1
#endif
#endif

TEST(LimitsTest, FewFileDescriptorsAreAFailureNeverAbsence) {
#ifdef TNBUL_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  if (TNBUL_UNDER_EMULATOR) GTEST_SKIP() << "an emulator between holds descriptors of its own";
  // The floor: the fewest descriptors under which the program starts and
  // opens its first file, the RunConfig, which it holds for the whole run.
  // The loader's own needs decide it, so it is measured.
  const Floor floor = MeasureFloor(RLIMIT_NOFILE, 0, 64, 1);
  if (!floor.value) GTEST_SKIP() << floor.unknown_because;
  const rlim_t fewest = *floor.value;
  RecordProperty("descriptor_floor", std::to_string(fewest));

  // One fewer: the RunConfig cannot be opened, a failure and never taken
  // for missing; or, for a dynamically linked program, the loader already
  // failed (exit 127, nothing on standard output).
  if (fewest > 0) {
    Workspace workspace;
    const RunResult result = workspace.RunUnder({RLIMIT_NOFILE, fewest - 1}, {"RUN.CFG"});
    EXPECT_EQ(result.signal, 0);
    if (result.exit_code != 127 || !result.out.empty()) {
      EXPECT_NE(result.out.find(std::string(kErrorPrefix) + "Too many open files: RUN.CFG"),
                std::string::npos)
          << result.out;
      ExpectRuntimeError(result, 4, "0001");
    }
  }

  // From the floor on, each further descriptor lets the run open one more
  // file: each limit fails the next open, no file is taken for missing, no
  // pair skipped. USERS.DAT is held from the pass on.
  auto limit = [fewest](rlim_t more) {
    return std::vector<ResourceLimit>{{RLIMIT_NOFILE, fewest + more}};
  };
  const std::vector<FaultCase> cases = {
      {"the floor: TARNOVEL.DAT",
       [](Workspace&) {},
       4,
       "0002",
       B::kPrevious,
       B::kPrevious,
       false,
       {},
       "",
       limit(0)},
      {"one more: CONFRENC.DAT",
       [](Workspace&) {},
       4,
       "0003",
       B::kPrevious,
       B::kPrevious,
       false,
       {},
       "",
       limit(1)},
      // The template is open when the bulletin's directory is opened, to be
      // held while the bulletin is written.
      {"two more: the first bulletin's directory",
       [](Workspace&) {},
       4,
       "0005",
       B::kPrevious,
       B::kPrevious,
       false,
       {},
       "",
       limit(2)},
      {"three more: enough",
       [](Workspace&) {},
       0,
       "",
       B::kBaseline,
       B::kBaseline,
       false,
       {},
       "",
       limit(3)},
  };
  for (const FaultCase& fault : cases) RunFaultCase(fault);
}

TEST(LimitsTest, AFileSizeLimitIsADiskFull) {
  // A file-size limit hinders no start: the floor is expected to be 0.
  const Floor floor = MeasureFloor(RLIMIT_FSIZE, 0, rlim_t{1} << 30, 1);
  if (!floor.value) GTEST_SKIP() << floor.unknown_because;
  // The points that matter: the bulletin's own size, measured from a run
  // without the limit. A limit of exactly that size lets it be written
  // whole; one byte less is a full disk, the previous bulletin kept.
  std::string big;
  for (int i = 0; i < 1200; ++i) big += std::string(250, 'x') + "~PN01\r\n";
  auto big_template = [big](Workspace& w) { w.Write("TEMPLATES/POST.TPL", big); };
  Workspace unlimited;
  big_template(unlimited);
  ASSERT_EQ(unlimited.Run({"RUN.CFG"}).exit_code, 0);
  const std::string bulletin = unlimited.Read("BULLETIN/POST.TXT");
  const rlim_t size = bulletin.size();
  ASSERT_GT(size, *floor.value);
  RunFaultCase({"a limit one byte short of the bulletin",
                big_template,
                101,
                "0005",
                B::kPrevious,
                B::kPrevious,
                false,
                {},
                "",
                {{RLIMIT_FSIZE, size - 1}}});

  Workspace at_size;
  big_template(at_size);
  at_size.TakeSnapshot();
  const RunResult result = at_size.RunUnder({RLIMIT_FSIZE, size}, {"RUN.CFG"});
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_TRUE(at_size.Read("BULLETIN/POST.TXT") == bulletin) << "the whole bulletin at the limit";
  at_size.ExpectNothingLost();
}

TEST(LimitsTest, NamesAtTheLengthLimit) {
  // A line of RunConfig holds 255 characters, so with the one-letter
  // template T the longest bulletin name is 253: its temporary name must
  // still fit into 255 bytes.
  for (const std::size_t length : {std::size_t{241}, std::size_t{242}, std::size_t{253}}) {
    SCOPED_TRACE(length);
    Workspace workspace;
    const std::string name = std::string(length - 4, 'L') + ".TXT";
    workspace.Write("T", "~PN01 ~PP01\r\n");
    workspace.Write("RUN.CFG", "s10&ca\r\nBOARD\r\nT " + name + "\r\n");
    workspace.TakeSnapshot();
    const RunResult result = workspace.Run({"RUN.CFG"});
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(workspace.Read(name), "Anna Karenina 70\r\n");
    workspace.ExpectNothingLost();
  }
}

TEST(LimitsTest, DirectoriesThatMayBeSearchedButNotListed) {
  // A service account's board: its directories may be entered but not
  // read (owner -wx), the bulletins' directory written but not read. Every
  // name the run uses is spelled as on the disk, so no listing is needed.
  // As root every directory may be read, so the run is made as 65534.
  const bool as_nobody = geteuid() == 0;
  if (as_nobody && !CanRunAsNobody())
    GTEST_SKIP() << "root, and no " << kSetpriv << " to run as 65534";
  RunFaultCase({"search-only directories",
                [](Workspace& w) {
                  for (const char* dir : {"BOARD", "TEMPLATES"}) {
                    ASSERT_EQ(chmod(w.Path(dir).c_str(), 0311), 0) << dir;
                  }
                  ASSERT_EQ(chmod(w.Path("BULLETIN").c_str(), 0300), 0);
                  ASSERT_EQ(chmod(w.dir().c_str(), 0311), 0);
                },
                0, "", B::kBaseline, B::kBaseline, as_nobody});
}

TEST(LimitsTest, FifosNeverMakeTheRunWait) {
  // Nobody writes to the FIFO or reads from it: each run would have waited
  // for ever (the test's own time limit would end it).
  auto fifo = [](Workspace& w, const std::string& relative) {
    ASSERT_EQ(unlink(w.Path(relative).c_str()) == 0 || errno == ENOENT, true);
    ASSERT_EQ(mkfifo(w.Path(relative).c_str(), 0644), 0);
  };
  const std::vector<FaultCase> cases = {
      {"USERS.DAT a FIFO", [fifo](Workspace& w) { fifo(w, "BOARD/USERS.DAT"); }, 5, "0002",
       B::kPrevious, B::kPrevious},
      {"the bulletin a FIFO", [fifo](Workspace& w) { fifo(w, "BULLETIN/CALL.TXT"); }, 152, "0005",
       B::kBaseline, B::kPrevious},
      // Never found as files: the help screen, or the pair skipped.
      {"TARNOVEL.DAT a FIFO", [fifo](Workspace& w) { fifo(w, "BOARD/TARNOVEL.DAT"); }, 1,
       "Couldn't find BOARD\\TARNOVEL.DAT", B::kPrevious, B::kPrevious},
      {"a template a FIFO", [fifo](Workspace& w) { fifo(w, "TEMPLATES/CALL.TPL"); }, 0, "",
       B::kBaseline, B::kPrevious},
  };
  for (const FaultCase& fault : cases) RunFaultCase(fault);
}

// Why this process may not make mounts of its own, or "" when it may (root,
// and a host that allows a new mount namespace).
std::string WhyNoMounts() {
  if (geteuid() != 0)
    return "needs root to mount file systems (run as uid " + std::to_string(geteuid()) + ")";
  if (access("/usr/bin/unshare", X_OK) != 0) return "no /usr/bin/unshare";
  if (std::system("/usr/bin/unshare -m /bin/true 2>/dev/null") != 0) {
    return "this host allows no mount namespace (unshare -m failed)";
  }
  return "";
}

// Runs tnbul RUN.CFG in the workspace inside a mount namespace of its own,
// after the shell command setup (mounts over the workspace's directories,
// seen by nobody else); then lists BULLETIN and shows POST.TXT there, after
// the line "@@@", before those mounts go away.
RunResult RunWithMounts(const Workspace& workspace, const std::string& setup) {
  const std::string script = setup +
                             " && \"$0\" RUN.CFG; rc=$?; echo @@@; ls -a BULLETIN; echo @@@; "
                             "cat BULLETIN/POST.TXT; exit $rc";
  return RunProcess({"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, TNBUL_BINARY},
                    {"PATH=/usr/bin:/bin", "TERM=dumb", "TARNOVEL=" + workspace.dir() + "/BOARD"},
                    workspace.dir(), 30);
}

TEST(LimitsTest, ReadOnlyAndFullFileSystems) {
  if (const std::string why = WhyNoMounts(); !why.empty()) GTEST_SKIP() << why;
  std::string big;
  for (int i = 0; i < 4000; ++i) big += std::string(250, 'b') + "\r\n";
  const std::string previous = "printf 'previous post bulletin\\r\\n' > BULLETIN/POST.TXT";
  struct Case {
    const char* what;
    std::string setup;
    int exit_code;
    const char* listing;  // BULLETIN afterwards, as ls -a shows it
    const char* post;     // BULLETIN/POST.TXT afterwards
  };
  const Case cases[] = {
      // Nothing can be created there: write-protected, the bulletin as before.
      {"the bulletins on a read-only mount",
       "mount -t tmpfs -o size=1m none BULLETIN && " + previous +
           " && mount -o remount,ro BULLETIN",
       150, ".\n..\nPOST.TXT\n", kPreviousPost},
      // Full in the middle of the 1 MB bulletin: its temporary file goes.
      {"the bulletins on a full tmpfs", "mount -t tmpfs -o size=256k none BULLETIN && " + previous,
       101, ".\n..\nPOST.TXT\n", kPreviousPost},
      // The board read-only is read as ever.
      {"the board on a read-only mount",
       "mount --bind BOARD BOARD && mount -o remount,bind,ro BOARD && mount -t tmpfs none "
       "BULLETIN && " +
           previous,
       0, ".\n..\nCALL.TXT\nPOST.TXT\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace workspace;
    workspace.Write("TEMPLATES/POST.TPL", big);
    workspace.TakeSnapshot();
    const RunResult result = RunWithMounts(workspace, c.setup);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.err, "");
    const std::size_t first = result.out.find("@@@\n");
    const std::size_t second = result.out.find("@@@\n", first + 1);
    ASSERT_NE(second, std::string::npos) << result.out;
    const std::string run_output = result.out.substr(0, first);
    if (c.exit_code == 0) {
      EXPECT_EQ(result.exit_code, 0) << run_output;
      EXPECT_NE(run_output.find("Done."), std::string::npos) << run_output;
    } else {
      ExpectRuntimeError({c.exit_code, 0, false, run_output, ""}, c.exit_code, "0005");
    }
    EXPECT_EQ(result.out.substr(first + 4, second - first - 4), c.listing);
    const std::string post = result.out.substr(second + 4);
    if (c.post != nullptr) {
      EXPECT_EQ(post, c.post);
    } else {
      EXPECT_EQ(CompleteLines(post), 4000) << "a complete new bulletin";
    }
    workspace.ExpectNothingLost();
  }
}

// How a run under an address-space limit may end: no room to start the
// program (before any of its code runs), failure 203 with its line, or a
// complete run. Never a crash or an abort.
enum class MemoryEnd { kNoRoomToStart, kOutOfMemory, kComplete };

// arguments default to a run; a check of the RunConfig ends complete with
// its closing line instead of "Done.".
[[maybe_unused]] MemoryEnd RunUnderMemoryLimit(Workspace& workspace, rlim_t bytes,
                                               const std::vector<std::string>& arguments = {
                                                   "RUN.CFG"}) {
  SCOPED_TRACE("address space limited to " + std::to_string(bytes) + " bytes");
  workspace.TakeSnapshot();
  const RunResult result = workspace.RunUnder({RLIMIT_AS, bytes}, arguments);
  EXPECT_FALSE(result.timed_out);
  workspace.ExpectNothingLost();
  // The loader of a dynamically linked program says so on standard error
  // (exit 127, nothing on standard output), as does the C library of a
  // static one ("Cannot allocate TLS block"), or it dies in its own start-up
  // (SIGSEGV, not a byte written). The caller checks that this happens only
  // below where the program's code runs.
  if (result.out.empty() && ((result.exit_code == 127 && !result.err.empty()) ||
                             (result.signal == SIGSEGV && result.err.empty()))) {
    return MemoryEnd::kNoRoomToStart;
  }
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.err, "");
  if (result.exit_code == 0) {
    const char* closing = arguments.front() == "--check" ? "Result: a run writes" : "Done.";
    EXPECT_NE(result.out.find(closing), std::string::npos) << result.out;
    return MemoryEnd::kComplete;
  }
  EXPECT_EQ(result.exit_code, 203) << result.out;
  // The report line ends the output on a line of its own, with the
  // transcript's line end.
  const std::string report = "Runtime error 203 at 0001:0010.\n";
  EXPECT_TRUE(result.out == report || result.out.ends_with("\n" + report)) << result.out;
  return MemoryEnd::kOutOfMemory;
}

// True when under the limit any of the program's own code runs: neither the
// loader nor the C library's start-up nor the kernel gave up before the
// program wrote a word.
[[maybe_unused]] bool ProgramRuns(const Workspace& workspace, rlim_t bytes) {
  const RunResult result = workspace.RunUnder({RLIMIT_AS, bytes}, {"RUN.CFG"});
  return !(result.out.empty() && (result.exit_code == 127 || result.signal != 0));
}

TEST(LimitsTest, OutOfMemoryIsFailure203NeverACrash) {
#ifdef TNBUL_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizers reserve more address space than any such limit";
#else
  if (TNBUL_UNDER_EMULATOR) GTEST_SKIP() << "an emulator between takes address space of its own";
  const rlim_t page = PageSize();
  const rlim_t most = rlim_t{4} << 30;
  // The floor: the least address space under which the program starts and
  // reaches its first file. Below it, the least under which any of its code
  // runs at all; what lies below that is the loader's or the C library's.
  const Floor floor = MeasureFloor(RLIMIT_AS, page, most, page);
  if (!floor.value) GTEST_SKIP() << floor.unknown_because;
  const rlim_t reaches = *floor.value;
  Workspace workspace;
  if (!ProgramRuns(workspace, reaches) || ProgramRuns(workspace, page)) {
    GTEST_SKIP() << "no limit below the floor of " << reaches << " bytes keeps the program from "
                 << "starting, so where its own code starts cannot be told";
  }
  const rlim_t starts = SmallestWhere(page, reaches, page,
                                      [&](rlim_t bytes) { return ProgramRuns(workspace, bytes); });
  RecordProperty("address_space_starts", std::to_string(starts));
  RecordProperty("address_space_floor", std::to_string(reaches));

  // Just below where the program starts, no start; from there to
  // the floor every run runs out inside the program, before its first file.
  EXPECT_EQ(RunUnderMemoryLimit(workspace, starts - page), MemoryEnd::kNoRoomToStart);
  ASSERT_LT(starts, reaches) << "no limit ran out of memory inside the program";
  for (const rlim_t bytes :
       {starts, starts + (reaches - starts) / page / 2 * page, reaches - page}) {
    EXPECT_EQ(RunUnderMemoryLimit(workspace, bytes), MemoryEnd::kOutOfMemory);
  }

  // The run and the check of its RunConfig (which reads every template as
  // a run does): the least address space each needs to complete, measured
  // from the floor up; one page less runs out inside the program.
  auto least_to_complete = [&](const std::vector<std::string>& arguments) -> rlim_t {
    SCOPED_TRACE(arguments.front());
    if (RunUnderMemoryLimit(workspace, most, arguments) != MemoryEnd::kComplete) {
      ADD_FAILURE() << "not even " << most << " bytes let it complete";
      return 0;
    }
    const rlim_t least = SmallestWhere(reaches - page, most, page, [&](rlim_t bytes) {
      return RunUnderMemoryLimit(workspace, bytes, arguments) == MemoryEnd::kComplete;
    });
    EXPECT_EQ(RunUnderMemoryLimit(workspace, least - page, arguments), MemoryEnd::kOutOfMemory);
    EXPECT_EQ(RunUnderMemoryLimit(workspace, least, arguments), MemoryEnd::kComplete);
    return least;
  };
  const rlim_t completes = least_to_complete({"RUN.CFG"});
  ASSERT_NE(completes, 0u);
  EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), CleanRun().post);
  EXPECT_NE(least_to_complete({"--check", "RUN.CFG"}), 0u);
  RecordProperty("address_space_completes", std::to_string(completes));

  // A template looked up in a directory of 50,000 entries (its name in
  // another case, so the directory is read): no more memory than before,
  // give or take a directory buffer, where holding the listing took
  // megabytes.
  Workspace crowded;
  for (int i = 0; i < 50'000; ++i) {
    const std::string name = crowded.Path("TEMPLATES/FILLER" + std::to_string(i) + ".TXT");
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  ASSERT_EQ(rename(crowded.Path("TEMPLATES/POST.TPL").c_str(),
                   crowded.Path("TEMPLATES/post.tpl").c_str()),
            0);
  EXPECT_EQ(RunUnderMemoryLimit(crowded, completes + 256 * 1024), MemoryEnd::kComplete);
  EXPECT_EQ(crowded.Read("BULLETIN/POST.TXT"), CleanRun().post);
#endif
}

// The lines of a trace file.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

TEST(LimitsTest, TheDirectoryIsSyncedAfterTheRename) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "no strace";
  Workspace workspace;
  workspace.TakeSnapshot();
  const std::string trace = workspace.Path("trace.txt");
  // strace runs the program itself; the trace is read afterwards.
  const RunResult result =
      RunProcess({"/usr/bin/strace", "-f", "-qq", "-o", trace, "-e",
                  "trace=openat,rename,renameat,renameat2,fsync", TNBUL_BINARY, "RUN.CFG"},
                 {"PATH=/usr/bin:/bin", "TERM=dumb", "TARNOVEL=" + workspace.dir() + "/BOARD"},
                 workspace.dir(), 30);
  ASSERT_EQ(result.exit_code, 0) << result.out << result.err;
  const std::vector<std::string> lines = Lines(trace);
  // For each bulletin: BULLETIN/ opened and held, the rename made in it
  // through its descriptor, then that descriptor synced.
  int synced = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& open = lines[i];
    if (open.find("openat(") == std::string::npos ||
        open.find("\"BULLETIN/\"") == std::string::npos ||
        open.find("O_DIRECTORY") == std::string::npos) {
      continue;
    }
    const std::string fd = open.substr(open.rfind("= ") + 2);
    bool renamed = false;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      const std::string& line = lines[j];
      if (!renamed && line.find("renameat(" + fd + ", ") != std::string::npos &&
          line.find(", " + fd + ", \"") != std::string::npos) {
        renamed = true;
      } else if (renamed && line.find("fsync(" + fd + ")") != std::string::npos) {
        ++synced;
        break;
      }
    }
  }
  EXPECT_EQ(synced, 2) << "each of the two renames is followed by a sync of its directory";
  workspace.ExpectNothingLost();
}

}  // namespace
}  // namespace faults
