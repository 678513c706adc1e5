// Bulletins held in a group and put in place together: the run ends, says
// and leaves exactly what a run that puts each in place before the next
// pair does, and never reports one that a power cut could take back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/layout.h"
#include "bbsdata/userfile.h"
#include "bulletin/generate.h"
#include "console/console.h"
#include "failure/failure.h"
#include "fakes/fake_host.h"
#include "platform/failure_numbers.h"
#include "stats/rank.h"
#include "support/run_state.h"
#include "support/run_stop.h"
#include "support/screen_cell.h"
#include "support/temp_workspace.h"
#include "support/test_board.h"
#include "text/dos_text_reader.h"

namespace bulletin {
namespace {

using fakes::FakeFileSystem;
using Op = FakeFileSystem::Op;
using testboard::TestUser;

const std::string kHome = "/home/sysop/";

// The spare descriptors with which the run holds `held` bulletins at most,
// as counted when the first is held (its two descriptors already open).
std::uint64_t LimitForGroupsOf(std::uint64_t held) {
  return BulletinGroup::kHandlesForTheRest + 2 * (held - 1);
}

struct Outcome {
  int code = -1;  // -1: the pairs ended without a stop
  std::vector<std::string> screen;
  std::string stdout_bytes;
  std::vector<std::string> closing_lines;
  std::map<std::string, std::string> files;  // every path: a file's bytes, or what it is
};

// One run of the pair lines on a fresh disk with two ranked users.
class PairRun {
 public:
  explicit PairRun(std::uint64_t spare_handles) {
    testsupport::FreshRunState();
    host.files.spare_handles = spare_handles;
    console::StartConsole();
    // As the run's: a break ends it with 255.
    console::SetBreakHandler([] { failure::EndRun(255); });
    testboard::OpenBoard(host.files, {TestUser{.name = "jOHN sMITH", .p = 1234},
                                      TestUser{.name = "aNNA kARENINA", .p = 70}});
    stats::TableForLetter('P')->slots[1] = stats::RankEntry{1, 1234};
    stats::TableForLetter('P')->slots[2] = stats::RankEntry{2, 70};
  }
  ~PairRun() { bbsdata::CloseUserFile(); }
  PairRun(const PairRun&) = delete;
  PairRun& operator=(const PairRun&) = delete;

  void Add(const std::string& name, std::string contents) {
    host.files.AddFile(kHome + name, std::move(contents));
  }

  Outcome Generate(const std::string& pair_lines, const text::ShortString& config_name = "") {
    host.files.AddFile("/pairs/PAIRS.CFG", pair_lines);
    Outcome outcome;
    outcome.code = testsupport::StopCodeOf([&] {
      text::DosTextReader run_config;
      ASSERT_EQ(run_config.Open("\\PAIRS\\PAIRS.CFG"), 0);
      host.process.break_at_call = break_at_call;
      GenerateBulletins(run_config, config_name);
    });
    outcome.screen = testsupport::ScreenLines(console::TheScreen());
    outcome.stdout_bytes = host.process.stdout_bytes;
    outcome.closing_lines = failure::Closing().Lines;
    host.files.before_call = nullptr;
    for (const std::string& path : host.files.AllPaths()) {
      platform::FileInfo info;
      if (host.files.Stat(path, &info) != 0) {
        outcome.files[path] = "(dangling)";
      } else if (info.kind == platform::FileKind::kRegular) {
        outcome.files[path] = host.files.Contents(path);
      } else {
        outcome.files[path] = "(kind " + std::to_string(static_cast<int>(info.kind)) + ")";
      }
    }
    return outcome;
  }

  bool Reported(const std::string& bulletin) const {
    for (const std::string& line : testsupport::ScreenLines(console::TheScreen())) {
      if (line == "Created: " + bulletin) return true;
    }
    return false;
  }

  fakes::FakeHost host;
  // Set as FakeProcess::break_at_call once the pair lines are open.
  int break_at_call = 0;
};

void ExpectSameOutcome(const Outcome& held, const Outcome& one_at_a_time) {
  EXPECT_EQ(held.code, one_at_a_time.code);
  EXPECT_EQ(held.screen, one_at_a_time.screen);
  EXPECT_EQ(held.stdout_bytes, one_at_a_time.stdout_bytes);
  EXPECT_EQ(held.closing_lines, one_at_a_time.closing_lines);
  EXPECT_EQ(held.files, one_at_a_time.files);
  for (const auto& [path, contents] : held.files) {
    EXPECT_FALSE(testsupport::IsTemporaryName(path)) << path;
  }
}

std::string NumberedPairs(int count) {
  std::string pairs;
  for (int i = 1; i <= count; ++i) {
    pairs += "t" + std::to_string((i - 1) % 3 + 1) + ".tpl out" + std::to_string(i) + ".txt\r\n";
  }
  return pairs;
}

struct Case {
  const char* what;
  std::function<void(PairRun&)> setup;
  std::string pairs;
  int code;  // the stop both runs come to, -1 for none
  text::ShortString config_name = "";
};

// Four pairs: the third, with a template of its own, is where a later pair fails.
const std::string kFourPairs = "t1.tpl a.txt\r\nt2.tpl b.txt\r\nt3.tpl c.txt\r\nt1.tpl d.txt\r\n";

TEST(HeldBulletinsTest, EndAsARunThatPutsEachInPlaceAtOnce) {
  const std::function<void(PairRun&)> nothing = [](PairRun&) {};
  const int read_failure = platform::FailureNumberFromErrno(EIO, platform::FileOperation::kRead);
  const std::vector<Case> cases = {
      {"new and replaced bulletins", [](PairRun& r) { r.Add("B.TXT", "old b\r\n"); }, kFourPairs,
       -1},
      {"more pairs than a group holds", nothing, NumberedPairs(35), -1},
      {"a template that an earlier pair makes", nothing, "t1.tpl a.txt\r\na.txt b.txt\r\n", -1},
      {"a template that an earlier pair replaces",
       [](PairRun& r) { r.Add("A.TXT", "old a ~PN02\r\n"); }, "t1.tpl a.txt\r\na.txt b.txt\r\n",
       -1},
      {"a template linking to a bulletin an earlier pair replaces",
       [](PairRun& r) {
         r.Add("A.TXT", "old a\r\n");
         r.host.files.AddSymlink(kHome + "L.TPL", "A.TXT");
       },
       "t1.tpl a.txt\r\nl.tpl b.txt\r\n", -1},
      {"a template linking to a bulletin an earlier pair makes",
       [](PairRun& r) { r.host.files.AddSymlink(kHome + "L.TPL", "A.TXT"); },
       "t1.tpl a.txt\r\nl.tpl b.txt\r\n", -1},
      {"a template by a pattern only an earlier bulletin matches", nothing,
       "t1.tpl ab1.txt\r\nab?.txt c.txt\r\n", platform::kFileNotFound},
      {"the same bulletin twice", nothing, "t1.tpl a.txt\r\nt2.tpl a.txt\r\nt3.tpl b.txt\r\n", -1},
      {"the same bulletin twice, made read-only by the umask",
       [](PairRun& r) { r.host.files.umask = 0222; },
       "t1.tpl a.txt\r\nt2.tpl a.txt\r\nt3.tpl b.txt\r\n", platform::kAccessDenied},
      {"a bulletin linking to one an earlier pair makes",
       [](PairRun& r) { r.host.files.AddSymlink(kHome + "B.TXT", "A.TXT"); },
       "t1.tpl a.txt\r\nt2.tpl b.txt\r\nt3.tpl c.txt\r\n", -1},
      {"a line that names no pair, and a missing template", nothing,
       "t1.tpl a.txt\r\njunk\r\nt2.tpl b.txt\r\nnone.tpl c.txt\r\nt3.tpl d.txt\r\n", -1},
      {"a line that names no pair after a bulletin whose sync fails",
       [](PairRun& r) { r.host.files.FailNth(Op::kSync, 1, EIO); },
       "t1.tpl a.txt\r\njunk\r\nt2.tpl b.txt\r\n",
       platform::FailureNumberFromErrno(EIO, platform::FileOperation::kWrite)},
      {"a template that is a directory after a bulletin whose sync fails",
       [](PairRun& r) {
         r.host.files.AddDirectory(kHome + "DIR.TPL");
         r.host.files.FailNth(Op::kSync, 1, EIO);
       },
       "t1.tpl a.txt\r\ndir.tpl b.txt\r\nt2.tpl c.txt\r\n",
       platform::FailureNumberFromErrno(EIO, platform::FileOperation::kWrite)},
      {"a device between bulletins", [](PairRun& r) { r.host.files.AddDevice(kHome + "DEV"); },
       "t1.tpl a.txt\r\nt2.tpl dev\r\nt3.tpl c.txt\r\n", -1},
      {"a later template that cannot be opened",
       [](PairRun& r) { r.host.files.SetUnreadable(kHome + "t3.tpl"); }, kFourPairs,
       platform::kAccessDenied},
      {"a bad spot in a later template",
       [](PairRun& r) { r.host.files.FailReadsFrom(kHome + "t3.tpl", 0, EIO); }, kFourPairs,
       read_failure},
      {"a user record that cannot be read in a later pair",
       [](PairRun& r) {
         r.host.files.FailReadsFrom("/bbs/USERS.DAT", bbsdata::kUserRecordSize, EIO);
       },
       kFourPairs, read_failure},
      {"a failed write of a later bulletin",
       [](PairRun& r) { r.host.files.FailNth(Op::kWrite, 3, EIO); }, kFourPairs,
       platform::FailureNumberFromErrno(EIO, platform::FileOperation::kWrite)},
      {"a disk that fills for good at a later bulletin",
       [](PairRun& r) {
         r.host.files.before_call = [&files = r.host.files](Op op) {
           if (op == Op::kCreateEntry && files.Calls(Op::kCreateEntry) == 2) files.disk_full = true;
         };
       },
       kFourPairs, platform::kDiskFull},
      {"a later bulletin that is the RunConfig",
       [](PairRun& r) { r.Add("RUN.CFG", "S20\r\n\r\n"); },
       "t1.tpl a.txt\r\nt2.tpl b.txt\r\nt3.tpl run.cfg\r\nt1.tpl d.txt\r\n", 5,
       "/home/sysop/RUN.CFG"},
      {"the sync of a held bulletin fails",
       [](PairRun& r) { r.host.files.FailNth(Op::kSync, 2, EIO); }, kFourPairs,
       platform::FailureNumberFromErrno(EIO, platform::FileOperation::kWrite)},
      {"the rename of a held bulletin fails",
       [](PairRun& r) { r.host.files.FailNth(Op::kRenameEntry, 2, EACCES); }, kFourPairs,
       platform::FailureNumberFromErrno(EACCES, platform::FileOperation::kRename)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcomes[2];
    for (const bool held : {true, false}) {
      PairRun run(held ? UINT64_MAX : 0);
      run.Add("t1.tpl", "one ~PN01\r\n");
      run.Add("t2.tpl", "two ~PN01\r\n");
      run.Add("t3.tpl", "three ~PN02\r\n");
      c.setup(run);
      outcomes[held ? 0 : 1] = run.Generate(c.pairs, c.config_name);
    }
    EXPECT_EQ(outcomes[0].code, c.code) << testing::PrintToString(outcomes[0].screen);
    ExpectSameOutcome(outcomes[0], outcomes[1]);
  }
}

TEST(HeldBulletinsTest, ABulletinThatLacksRoomIsWrittenAgainOnceTheHeldOnesAreInPlace) {
  // Room for one bulletin at a time, as the held ones keep what the old ones
  // gave back at their renames: the file a new bulletin takes, or the
  // descriptors (the limit as low as a run of one at a time needs, of which
  // the spare count says nothing, as of descriptors inherited).
  // X names no table: its code shows the user in memory, which a second try
  // of the bulletin must start from as the first did.
  const std::string pairs = NumberedPairs(6);
  const auto board = [](PairRun& run) {
    run.Add("t1.tpl", "one ~PN01\r\n");
    run.Add("t2.tpl", "two ~XN01 ~PN02\r\n");
    run.Add("t3.tpl", "three ~PN01\r\n");
    for (int i = 1; i <= 6; ++i) run.Add("OUT" + std::to_string(i) + ".TXT", "old\r\n");
  };
  int most_open = 0;
  {
    PairRun run(0);
    board(run);
    run.host.files.before_call = [&](Op) {
      most_open = std::max(most_open, run.host.files.OpenHandles());
    };
    ASSERT_EQ(run.Generate(pairs).code, -1);
  }
  struct Room {
    const char* what;
    std::function<void(FakeFileSystem&)> limit;
  };
  const Room rooms[] = {
      {"one file more than the disk holds",
       [](FakeFileSystem& files) { files.max_files = files.AllPaths().size(); }},
      {"the descriptors of one at a time",
       [&](FakeFileSystem& files) { files.max_open = most_open + 1; }},
  };
  for (const Room& room : rooms) {
    SCOPED_TRACE(room.what);
    Outcome outcomes[2];
    int refused[2] = {};
    for (const bool held : {true, false}) {
      PairRun run(held ? UINT64_MAX : 0);
      board(run);
      room.limit(run.host.files);
      outcomes[held ? 0 : 1] = run.Generate(pairs);
      refused[held ? 0 : 1] = run.host.files.refused_for_room;
    }
    EXPECT_EQ(outcomes[0].code, -1) << testing::PrintToString(outcomes[0].screen);
    ExpectSameOutcome(outcomes[0], outcomes[1]);
    // Only the held run lacked room.
    EXPECT_GT(refused[0], 0);
    EXPECT_EQ(refused[1], 0);
  }
}

// At every call on the disk: a bulletin said "Created:" is the new one after
// a power cut, and every bulletin is whole, old or new.
void ExpectReportedOnlyOnTheDisk(PairRun& run, const std::map<std::string, std::string>& old,
                                 const std::map<std::string, std::string>& made) {
  for (const auto& [name, contents] : made) {
    const std::string after = run.host.files.AfterPowerCut(kHome + name);
    if (run.Reported(name)) {
      EXPECT_EQ(after, contents) << name;
    } else {
      const auto was = old.find(name);
      EXPECT_TRUE(after == contents || after == (was == old.end() ? "(none)" : was->second))
          << name << ": " << after;
    }
  }
}

TEST(HeldBulletinsTest, AreReportedOnlyOnceOnTheDiskAndAreWholeAtEveryStep) {
  for (const std::uint64_t limit : {UINT64_MAX, LimitForGroupsOf(2)}) {
    SCOPED_TRACE(limit);
    PairRun run(limit);
    run.Add("t1.tpl", "one ~PN01\r\n");
    run.Add("t2.tpl", "two ~PN01\r\n");
    run.Add("t3.tpl", "three ~PN02\r\n");
    const std::map<std::string, std::string> old = {{"OUT2.TXT", "old 2\r\n"},
                                                    {"OUT5.TXT", "old 5\r\n"}};
    for (const auto& [name, contents] : old) run.Add(name, contents);
    const std::map<std::string, std::string> made = {{"OUT1.TXT", "one John Smith\r\n"},
                                                     {"OUT2.TXT", "two John Smith\r\n"},
                                                     {"OUT3.TXT", "three Anna Karenina\r\n"},
                                                     {"OUT4.TXT", "one John Smith\r\n"},
                                                     {"OUT5.TXT", "two John Smith\r\n"}};
    std::vector<Op> calls;
    run.host.files.before_call = [&](Op op) {
      calls.push_back(op);
      ExpectReportedOnlyOnTheDisk(run, old, made);
    };
    const Outcome outcome = run.Generate(NumberedPairs(5));
    ASSERT_EQ(outcome.code, -1);
    ExpectReportedOnlyOnTheDisk(run, old, made);
    EXPECT_EQ(outcome.screen, (std::vector<std::string>{"Created: OUT1.TXT", "Created: OUT2.TXT",
                                                        "Created: OUT3.TXT", "Created: OUT4.TXT",
                                                        "Created: OUT5.TXT"}));
    for (const auto& [name, contents] : made) EXPECT_EQ(outcome.files.at(kHome + name), contents);
    // Held, not one at a time: in a group of 16 every temporary file was made
    // before the first rename, in groups of two the second before the first.
    const auto first_rename = std::find(calls.begin(), calls.end(), Op::kRenameEntry);
    const long creates_before = std::count(calls.begin(), first_rename, Op::kCreateEntry);
    EXPECT_EQ(creates_before, limit == UINT64_MAX ? 5 : 2);
    EXPECT_EQ(run.host.files.Calls(Op::kStartWriteback), 5);
  }
}

TEST(HeldBulletinsTest, ABreakDropsTheHeldOnesAndKeepsWhatWasReported) {
  // A break at every point of the run, in groups of two: what was reported
  // is new, the rest is as it was, and no temporary file stays.
  bool some_reported_some_dropped = false;
  for (int at_call = 1;; ++at_call) {
    SCOPED_TRACE(at_call);
    PairRun run(LimitForGroupsOf(2));
    run.Add("t1.tpl", "one ~PN01\r\n");
    run.Add("t2.tpl", "two ~PN01\r\n");
    run.Add("t3.tpl", "three ~PN02\r\n");
    run.Add("OUT3.TXT", "old 3\r\n");
    run.break_at_call = at_call;
    const Outcome outcome = run.Generate(NumberedPairs(5));
    int reported = 0;
    for (int i = 1; i <= 5; ++i) {
      const std::string name = "OUT" + std::to_string(i) + ".TXT";
      const auto now = outcome.files.find(kHome + name);
      if (run.Reported(name)) {
        ++reported;
        ASSERT_NE(now, outcome.files.end()) << name;
        EXPECT_NE(now->second, "old 3\r\n") << name;
        EXPECT_EQ(run.host.files.AfterPowerCut(kHome + name), now->second) << name;
      } else if (i == 3) {
        EXPECT_EQ(now->second, "old 3\r\n");
      } else {
        EXPECT_EQ(now, outcome.files.end()) << name;
      }
    }
    for (const auto& [path, contents] : outcome.files) {
      EXPECT_FALSE(testsupport::IsTemporaryName(path)) << path;
    }
    if (outcome.code == -1) {
      EXPECT_EQ(reported, 5);
      break;
    }
    EXPECT_EQ(outcome.code, 255);
    if (reported > 0 && reported < 5) some_reported_some_dropped = true;
  }
  EXPECT_TRUE(some_reported_some_dropped);
}

TEST(HeldBulletinsTest, KeepAtMostTwoDescriptorsEachOpen) {
  int most_open[3] = {};
  const std::uint64_t limits[3] = {0, LimitForGroupsOf(3), UINT64_MAX};
  for (int i = 0; i < 3; ++i) {
    PairRun run(limits[i]);
    run.Add("t1.tpl", "one\r\n");
    run.Add("t2.tpl", "two\r\n");
    run.Add("t3.tpl", "three\r\n");
    run.host.files.before_call = [&](Op) {
      most_open[i] = std::max(most_open[i], run.host.files.OpenHandles());
    };
    ASSERT_EQ(run.Generate(NumberedPairs(40)).code, -1);
  }
  EXPECT_GT(most_open[1], most_open[0]);
  EXPECT_LE(most_open[1], most_open[0] + 2 * 3);
  EXPECT_LE(most_open[2], most_open[0] + 2 * static_cast<int>(BulletinGroup::kMaxHeld));
}

// The count sizes the group for the bulletins after the first, so a run
// that begins no second one never asks.
TEST(HeldBulletinsTest, DescriptorsAreCountedOnlyWhenASecondPairFollowsAHeldBulletin) {
  const struct {
    const char* what;
    std::string pairs;
    int asked;
  } cases[] = {
      {"no pairs", "", 0},
      {"a line that names no pair", "junk\r\n", 0},
      {"a missing template", "none.tpl a.txt\r\n", 0},
      {"a device only", "t1.tpl dev\r\n", 0},
      {"one bulletin", "t1.tpl a.txt\r\n", 0},
      {"one bulletin, then a line that names no pair", "t1.tpl a.txt\r\njunk\r\n", 0},
      {"one bulletin, then a missing template", "t1.tpl a.txt\r\nnone.tpl b.txt\r\n", 1},
      {"two bulletins", "t1.tpl a.txt\r\nt2.tpl b.txt\r\n", 1},
      {"groups filled again and again", NumberedPairs(35), 1},
  };
  for (const auto& c : cases) {
    PairRun run(UINT64_MAX);
    run.Add("t1.tpl", "one\r\n");
    run.Add("t2.tpl", "two\r\n");
    run.Add("t3.tpl", "three\r\n");
    run.host.files.AddDevice(kHome + "DEV");
    EXPECT_EQ(run.Generate(c.pairs).code, -1) << c.what;
    EXPECT_EQ(run.host.files.spare_handles_asked, c.asked) << c.what;
  }
}

TEST(HeldBulletinsTest, ADeviceIsWrittenOnlyAfterTheHeldOnesAreInPlace) {
  PairRun run(UINT64_MAX);
  run.Add("t1.tpl", "one ~PN01\r\n");
  run.host.files.AddDevice(kHome + "DEV");
  bool device_open = false;
  bool device_written = false;
  run.host.files.before_call = [&](Op op) {
    if (op == Op::kOpenEntryForWriting) device_open = true;
    if (op != Op::kWrite || !device_open || device_written) return;
    device_written = true;
    for (const char* name : {"A.TXT", "B.TXT"}) {
      EXPECT_EQ(run.host.files.AfterPowerCut(kHome + name), "one John Smith\r\n") << name;
      EXPECT_TRUE(run.Reported(name)) << name;
    }
  };
  ASSERT_EQ(run.Generate("t1.tpl a.txt\r\nt1.tpl b.txt\r\nt1.tpl dev\r\n").code, -1);
  EXPECT_TRUE(device_written);
  // Opened once: a FIFO's reader would end at a first close.
  EXPECT_EQ(run.host.files.Calls(Op::kOpenEntryForWriting), 1);
  EXPECT_TRUE(run.Reported("DEV"));
}

TEST(HeldBulletinsTest, AFailedDirectorySyncReportsNoneAfterIt) {
  // The one outcome a group changes: the renames of the whole group come
  // before the first directory sync, so when that of the second bulletin
  // fails, the ones after it are in place, whole, though none is reported.
  PairRun run(UINT64_MAX);
  run.Add("t1.tpl", "one ~PN01\r\n");
  run.Add("OUT3.TXT", "old 3\r\n");
  run.host.files.FailNth(Op::kSyncDirectory, 2, EIO);
  const Outcome outcome = run.Generate("t1.tpl out1.txt\r\nt1.tpl out2.txt\r\nt1.tpl out3.txt\r\n");
  EXPECT_EQ(outcome.code, platform::FailureNumberFromErrno(EIO, platform::FileOperation::kWrite));
  EXPECT_TRUE(run.Reported("OUT1.TXT"));
  EXPECT_FALSE(run.Reported("OUT2.TXT"));
  EXPECT_FALSE(run.Reported("OUT3.TXT"));
  for (const char* name : {"OUT1.TXT", "OUT2.TXT", "OUT3.TXT"}) {
    EXPECT_EQ(outcome.files.at(kHome + name), "one John Smith\r\n") << name;
  }
}

}  // namespace
}  // namespace bulletin
