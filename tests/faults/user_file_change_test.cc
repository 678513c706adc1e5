// USERS.DAT changed under the statistics pass, which reads it in place
// (mapped): cut short, it stops the run with 100 and no bulletin touched,
// and never with SIGBUS; grown, it is read to the count the pass started
// with. A run that cannot map the file reads it, with the same bulletins.
// Each case runs the real binary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bbsdata/layout.h"
#include "faults/fault_case.h"
#include "faults/held_run.h"
#include "faults/limit_floor.h"

namespace faults {
namespace {

constexpr int kUsers = 6000;  // three windows of the mapped pass (4 MiB each)

// The sanitizers reserve terabytes of address space, so a run under an
// address-space limit says nothing about the program in a sanitized build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Every user meets a chain of conferences, each the next one's condition.
void MakeChainedBoard(Workspace& w) {
  std::string record(bbsdata::kConferenceRecordSize, '\0');
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    std::string acs;
    if (letter < 'Z') acs += std::string("C") + static_cast<char>(letter + 1);
    const std::size_t offset =
        bbsdata::kConferenceEntrySize * static_cast<std::size_t>(letter - '@');
    record[offset] = static_cast<char>(acs.size());
    record.replace(offset + 1, acs.size(), acs);
  }
  w.Write("BOARD/CONFRENC.DAT", record);
  const std::string three = w.Read("BOARD/USERS.DAT");
  std::string users;
  for (int i = 0; i < kUsers / 2; ++i) users += three.substr(0, 2 * bbsdata::kUserRecordSize);
  w.Write("BOARD/USERS.DAT", users);
  w.Write("RUN.CFG", "CA\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n");
}

bool MapsUserFile(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("/BOARD/USERS.DAT") != std::string::npos;
}

struct ChangedRun {
  bool caught = false;  // stopped while the pass mapped the file
  int exit_code = -1;
  int signal = 0;
  std::string out;
  std::string trace;  // strace's log
};

// Runs tnbul RUN.CFG; stopped (by strace) as it maps the second of its
// three windows of USERS.DAT, applies change to the file and lets it go on.
ChangedRun RunAndChange(const Workspace& w, void (*change)(const std::string& users_path)) {
  ChangedRun run;
  const HeldRun held(w, "mmap", 2, w.Path("BOARD/USERS.DAT"));
  bool continued = false;
  const RunResult result = RunHeld(w, held, "", [&](pid_t) {
    const pid_t stopped = continued ? 0 : held.Stopped();
    if (stopped == 0) return;
    run.caught = MapsUserFile(stopped);
    if (run.caught) change(w.Path("BOARD/USERS.DAT"));
    kill(stopped, SIGCONT);
    continued = true;
  });
  run.exit_code = result.exit_code;
  run.signal = result.signal;
  run.out = result.out;
  run.trace = held.Log();
  return run;
}

TEST(UserFileChangeTest, CutShortDuringThePassStopsWith100) {
  for (const off_t records : {0, 100, kUsers - 1}) {
    SCOPED_TRACE(records);
    Workspace w;
    MakeChainedBoard(w);
    w.TakeSnapshot();
    static off_t keep;
    keep = records;
    ChangedRun run = RunAndChange(w, [](const std::string& users) {
      ASSERT_EQ(truncate(users.c_str(), keep * bbsdata::kUserRecordSize + 100), 0);
    });
    ASSERT_TRUE(run.caught) << "never stopped in the pass: " << run.trace << run.out;
    EXPECT_EQ(run.signal, 0) << "killed by signal " << run.signal;
    EXPECT_EQ(run.exit_code, 100) << run.out;
    EXPECT_NE(run.out.find("Runtime error 100 at 0002:0203."), std::string::npos) << run.out;
    EXPECT_EQ(w.Read("BULLETIN/POST.TXT"), kPreviousPost);
  }
}

TEST(UserFileChangeTest, GrownDuringThePassIsReadToTheCountItStartedWith) {
  Workspace w;
  MakeChainedBoard(w);
  ASSERT_EQ(w.Run({"RUN.CFG"}).exit_code, 0);
  const std::string expected = w.Read("BULLETIN/POST.TXT");
  ChangedRun run = RunAndChange(w, [](const std::string& users) {
    // A thousand more users who would top every table.
    std::string record(bbsdata::kUserRecordSize, '\0');
    record[0] = 3;
    record.replace(1, 3, "NEW");
    record[bbsdata::user_offset::kStatP] = '\xFF';
    record[bbsdata::user_offset::kStatP + 1] = '\x7F';
    record[bbsdata::user_offset::kLevelS] = 99;
    std::ofstream out(users, std::ios::binary | std::ios::app);
    for (int i = 0; i < 1000; ++i) out << record;
  });
  ASSERT_TRUE(run.caught) << "never stopped in the pass: " << run.trace << run.out;
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(w.Read("BULLETIN/POST.TXT"), expected);
}

// The smallest address-space limit, to a page, under which the run ends
// with exit code 0; nullopt when not even 4 GiB or already one page will do.
std::optional<rlim_t> SmallestAddressSpace(const Workspace& w) {
  auto runs = [&w](rlim_t bytes) {
    return w.RunUnder({RLIMIT_AS, bytes}, {"RUN.CFG"}).exit_code == 0;
  };
  const rlim_t page = PageSize();
  const rlim_t most = rlim_t{4} << 30;
  if (!runs(most) || runs(page)) return std::nullopt;
  return SmallestWhere(page, most, page, runs);
}

TEST(UserFileChangeTest, AFileThatCannotBeMappedIsRead) {
  // An emulator's own address space would be what the limit measures.
  if (TNBUL_UNDER_EMULATOR) GTEST_SKIP() << "under an emulator";
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizers' own address space";
  // On a board of three users the pass maps two pages; the smallest address
  // space that run needs leaves no room for a window of 4 MiB.
  Workspace small;
  const std::optional<rlim_t> limit = SmallestAddressSpace(small);
  if (!limit) GTEST_SKIP() << "no address-space limit between a page and 4 GiB decides the run";

  Workspace w;
  const std::string three = w.Read("BOARD/USERS.DAT");
  std::string users;
  for (int i = 0; i < kUsers; ++i) users += three;
  w.Write("BOARD/USERS.DAT", users);
  ASSERT_EQ(w.Run({"RUN.CFG"}).exit_code, 0);
  const std::string expected_post = w.Read("BULLETIN/POST.TXT");
  const std::string expected_call = w.Read("BULLETIN/CALL.TXT");
  ASSERT_EQ(unlink(w.Path("BULLETIN/CALL.TXT").c_str()), 0);
  w.Write("BULLETIN/POST.TXT", kPreviousPost);

  const RunResult limited = w.RunUnder({RLIMIT_AS, *limit + 256 * 1024}, {"RUN.CFG"});
  EXPECT_EQ(limited.exit_code, 0) << limited.out;
  EXPECT_EQ(w.Read("BULLETIN/POST.TXT"), expected_post);
  EXPECT_EQ(w.Read("BULLETIN/CALL.TXT"), expected_call);
}

}  // namespace
}  // namespace faults
