/*
 * Runs bulletin generation against a fake disk, console and process, and checks the bulletins, the
 * screen lines and the exit code of a stopped run. A test puts templates in the home directory and
 * hands the pair lines to Generate, which stores them as a file, opens it by its DOS name and
 * passes the reader on. Tests that expect a stop go through GenerateExpectingStop and then look at
 * what the disk still holds. The rule behind many of them is that a new bulletin grows in a
 * temporary file and takes its final name by a rename, so a failure before the rename leaves the
 * old one whole. The console, board and rank tables are global state, which SetUp prepares anew
 * for each test.
 */
#include "bulletin/generate.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "bbsdata/homedir.h"
#include "bbsdata/userfile.h"
#include "console/console.h"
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
using Op = fakes::FakeFileSystem::Op;
using testboard::TestUser;

// Host directory where relative names from the pair lines end up. The trailing slash matters: file
// names are appended to it directly, and its length is used to cut the prefix off a path.
constexpr char kHome[] = "/home/sysop/";

std::vector<std::string> ScreenLines() { return testsupport::ScreenLines(console::TheScreen()); }

// A template of `count` copies of one line (about 200 KiB for 800 long lines:
// several chunks of the bulletin reach the disk before the end).
std::string Repeated(const std::string& line, int count) {
  // With 255 characters plus CR LF a line has 257 bytes, so 800 copies make 205,600 bytes.
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// Fixture with one user, at place 1 of table P. In a template "~PN01" therefore becomes "John
// Smith" and "~PP01" becomes "1234".
class GenerateBulletinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::FreshRunState();
    console::StartConsole();
    testboard::OpenBoard(host.files, {TestUser{.name = "jOHN sMITH", .p = 1234, .c = 100}});
    stats::TableForLetter('P')->slots[1] = stats::RankEntry{1, 1234};
  }
  // The user file is a handle on the fake disk, so it is closed here, while the host member still
  // exists.
  void TearDown() override { bbsdata::CloseUserFile(); }

  // The pair lines are read from a file of their own, so that a RunConfig
  // the test protects by config_name stays as it is.
  void Generate(const std::string& pair_lines, const text::ShortString& config_name = "") {
    // Every call replaces the same pair file, so a test can generate several times with different
    // pairs. The file lies outside the home directory and does not show up among the home files a
    // test lists.
    host.files.AddFile("/pairs/PAIRS.CFG", pair_lines);
    text::DosTextReader run_config;
    ASSERT_EQ(run_config.Open("\\PAIRS\\PAIRS.CFG"), 0);
    GenerateBulletins(run_config, config_name);
  }

  // Runs generation and expects it to stop the run; returns the exit code.
  int GenerateExpectingStop(const std::string& pair_lines,
                            const text::ShortString& config_name = "") {
    // StopCodeOf gives -1 for a run that came to its normal end. That is recorded as a failure
    // without leaving the test, so the checks after it still run and show the state of the disk.
    const int code = testsupport::StopCodeOf([&] { Generate(pair_lines, config_name); });
    if (code == -1) ADD_FAILURE() << "the run did not stop";
    return code;
  }

  // Stores the name in exactly the case given, while names from pair lines appear in capitals. A
  // lower-case name here thus also tests that lookup ignores case.
  void AddHomeFile(const std::string& name, std::string contents) {
    host.files.AddFile(kHome + name, std::move(contents));
  }
  std::string HomeFile(const std::string& name) { return host.files.Contents(kHome + name); }

  // No temporary file anywhere on the disk.
  void ExpectNoTemporaryFile() {
    // Looks at the whole disk and not just the home directory, because a bulletin written through
    // a link or a path lands in another directory.
    for (const std::string& path : host.files.AllPaths()) {
      EXPECT_FALSE(testsupport::IsTemporaryName(path)) << path;
    }
  }

  fakes::FakeHost host;
};

// Of the eight pair lines two give a bulletin. Skipped are the blank line, both comments (one
// indented), a template without an output name, names separated by a tab instead of a blank, and a
// template that does not exist. In the last line the first blank ends the template name; the rest
// is the output name, with its run of blanks reduced to one.
TEST_F(GenerateBulletinsTest, NormalisesPairLinesAndSkipsTheRest) {
  AddHomeFile("tpl.txt", "Top: ~PN01\r\n");
  Generate(
      "   tpl.txt    out.txt  \r\n"
      "\r\n"
      "; tpl.txt comment.txt\r\n"
      "    ;tpl.txt comment2.txt\r\n"
      "tpl.txt\r\n"
      "tpl.txt\ttab.txt\r\n"
      "missing.txt gone.txt\r\n"
      "tpl.txt my   bulletin.txt\r\n");

  EXPECT_EQ(HomeFile("OUT.TXT"), "Top: John Smith\r\n");
  EXPECT_EQ(HomeFile("MY BULLETIN.TXT"), "Top: John Smith\r\n");
  std::vector<std::string> paths = host.files.AllPaths();
  std::vector<std::string> home_files;
  for (const std::string& path : paths) {
    // The prefix test is rfind at position 0. sizeof counts the terminating null, so 13 - 1 = 12
    // characters are cut off.
    if (path.rfind(kHome, 0) == 0) home_files.push_back(path.substr(sizeof(kHome) - 1));
  }
  // The comparison includes the order of AllPaths: capitals come before small letters, which puts
  // the template last.
  EXPECT_EQ(home_files, (std::vector<std::string>{"MY BULLETIN.TXT", "OUT.TXT", "tpl.txt"}));
  EXPECT_EQ(ScreenLines(),
            (std::vector<std::string>{"Created: OUT.TXT", "Created: MY BULLETIN.TXT"}));
  EXPECT_EQ(testsupport::CellAt(console::TheScreen(), 1, 1).attribute, 0x03);
  // "Created: " takes nine columns, so column 10 holds the first letter of the file name, which
  // has a colour of its own.
  EXPECT_EQ(testsupport::CellAt(console::TheScreen(), 10, 1).attribute, 0x0B);
}

// An output can be opened in two ways, by creating a file or by opening an existing entry in
// place. Both counters must stay at zero.
TEST_F(GenerateBulletinsTest, NoPairsWritesNothing) {
  Generate("");
  Generate("; only a comment");
  EXPECT_TRUE(ScreenLines().empty());
  EXPECT_EQ(host.files.Calls(Op::kCreateEntry), 0);
  EXPECT_EQ(host.files.Calls(Op::kOpenEntryForWriting), 0);
}

TEST_F(GenerateBulletinsTest, CopiesTemplatesAsDosText) {
  struct Case {
    const char* what;
    std::string template_bytes;
    std::string bulletin;
  };
  // The 1Ah literal is split after \x1A because the c that follows is a hex digit and would become
  // part of the escape. In the long-line case the cut at 255 removes 45 x's and the code behind
  // them, and "end" still starts a line of its own.
  const Case cases[] = {
      {"empty template", "", ""},
      {"last line without a line end", "one\r\ntwo", "one\r\ntwo\r\n"},
      {"1Ah ends the text",
       "a\r\nb\x1A"
       "c\r\nd\r\n",
       "a\r\nb\r\n"},
      {"LF and CR line ends become CR LF", "a\nb\rc\r\n", "a\r\nb\r\nc\r\n"},
      {"long lines are cut before expansion", std::string(300, 'x') + "~PN01\r\nend",
       std::string(255, 'x') + "\r\nend\r\n"},
      {"codes expand", "~PN01}12|~PP01\r\n", "  John Smith|1234\r\n"},
  };
  // The cases share one disk and one screen: from the second on B.TXT is replaced, and the screen
  // gathers one "Created" line per case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddHomeFile("t.txt", c.template_bytes);
    Generate("t.txt b.txt");
    EXPECT_EQ(HomeFile("B.TXT"), c.bulletin);
  }
  EXPECT_EQ(ScreenLines().size(), std::size(cases));
}

// Pairs are handled in order, and the second bulletin replaces the first like any older file. Both
// are reported.
TEST_F(GenerateBulletinsTest, TheSameOutputTwiceKeepsTheSecond) {
  AddHomeFile("a.txt", "first\r\n");
  AddHomeFile("b.txt", "second\r\n");
  Generate("a.txt same.txt\r\nb.txt same.txt\r\n");
  EXPECT_EQ(HomeFile("SAME.TXT"), "second\r\n");
  EXPECT_EQ(ScreenLines(), (std::vector<std::string>{"Created: SAME.TXT", "Created: SAME.TXT"}));
}

TEST_F(GenerateBulletinsTest, ReplacesAnExistingBulletinByRenaming) {
  AddHomeFile("t.txt", "line 1\r\nline 2\r\nline 3\r\n");
  AddHomeFile("out.txt", "old bulletin\r\n");
  host.files.SetFileMode("/home/sysop/out.txt", 0640);
  Generate("t.txt out.txt");
  // The name is matched without regard to case, so the old file is replaced.
  EXPECT_EQ(HomeFile("out.txt"), "line 1\r\nline 2\r\nline 3\r\n");
  // A second file in capitals would mean that the new bulletin had been put beside the old one.
  EXPECT_FALSE(host.files.Exists("/home/sysop/OUT.TXT"));
  EXPECT_EQ(host.files.Mode("/home/sysop/out.txt"), 0640u);  // kept from the old bulletin
  EXPECT_EQ(host.files.Calls(Op::kCreateEntry), 1);
  EXPECT_EQ(host.files.Calls(Op::kRenameEntry), 1);
  EXPECT_EQ(host.files.Calls(Op::kSync), 1);
  // Three lines go out in one write.
  EXPECT_EQ(host.files.Calls(Op::kWrite), 1);
  ExpectNoTemporaryFile();
  EXPECT_EQ(host.files.OpenHandles(), 1);  // the user file only
}

// The old bulletin's bits without set-ID or sticky, from the creation on
// (so the umask's narrowing is undone, never widened past them), and its
// owner where the process may give it.
TEST_F(GenerateBulletinsTest, TheNewBulletinTakesTheOldOnesModeAndOwnerNeverSetId) {
  struct Case {
    const char* what;
    std::uint32_t old_mode;
    std::uint32_t process_owner;  // 0: root
    std::uint32_t mode;
    std::uint32_t owner;
  };
  // Only the permission bits pass over: 07775 gives 0775 and 02750 gives 0750. With umask 027 a
  // plain creation would turn 0664 into 0640, so the second case shows that the mode is set
  // explicitly.
  const Case cases[] = {
      {"set-ID and sticky, as root", 07775, 0, 0775, 7},
      {"narrower than the umask leaves", 0664, 0, 0664, 7},
      {"another owner's, as an ordinary user", 02750, 9, 0750, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddHomeFile("t.txt", "new\r\n");
    AddHomeFile("OUT.TXT", "old\r\n");
    host.files.SetFileMode("/home/sysop/OUT.TXT", c.old_mode);
    host.files.SetFileOwner("/home/sysop/OUT.TXT", 7, 8);
    host.files.umask = 027;
    host.files.process_owner = c.process_owner;
    Generate("t.txt OUT.TXT");
    EXPECT_EQ(HomeFile("OUT.TXT"), "new\r\n");
    EXPECT_EQ(host.files.Mode("/home/sysop/OUT.TXT"), c.mode);
    const auto [owner, group] = host.files.Owner("/home/sysop/OUT.TXT");
    EXPECT_EQ(owner, c.owner);
    // A process that is not root cannot give the file to owner 7. Generation still completes, and
    // the file keeps the process's number, 9, as owner and group.
    EXPECT_EQ(group, c.owner == 7 ? 8u : c.owner);
  }
}

// A rename onto a device would put an ordinary file in its place, so a device is opened and
// written directly. The kind kOther afterwards shows that the entry is still the device.
TEST_F(GenerateBulletinsTest, WritesADeviceInPlace) {
  host.files.AddDevice("/dev/null");
  AddHomeFile("t.txt", "text\r\n");
  Generate("t.txt /dev/null");
  EXPECT_EQ(host.files.Calls(Op::kOpenEntryForWriting), 1);
  EXPECT_EQ(host.files.Calls(Op::kCreateEntry), 0);
  EXPECT_EQ(host.files.Calls(Op::kRenameEntry), 0);
  platform::FileInfo info;
  ASSERT_EQ(host.files.Stat("/dev/null", &info), 0);
  EXPECT_EQ(info.kind, platform::FileKind::kOther);
  EXPECT_EQ(ScreenLines(), (std::vector<std::string>{"Created: /DEV/NULL"}));
}

// The rename has to hit the file the link leads to; a rename onto the link's own name would
// destroy the link and leave real.txt old.
TEST_F(GenerateBulletinsTest, ReplacesTheTargetOfASymbolicLinkAndKeepsTheLink) {
  host.files.AddFile("/srv/bbs/real.txt", "old\r\n");
  host.files.AddSymlink("/home/sysop/bull.txt", "/srv/bbs/real.txt");
  host.files.AddSymlink("/srv/bbs/relative.txt", "real.txt");
  AddHomeFile("t.txt", "new\r\n");
  AddHomeFile("u.txt", "newer\r\n");
  Generate("t.txt bull.txt");
  std::string target;
  ASSERT_EQ(host.files.ReadLink("/home/sysop/bull.txt", &target), 0);
  EXPECT_EQ(target, "/srv/bbs/real.txt");
  EXPECT_EQ(host.files.Contents("/srv/bbs/real.txt"), "new\r\n");

  // A relative link target is taken from the link's own directory.
  Generate("u.txt /srv/bbs/relative.txt");
  ASSERT_EQ(host.files.ReadLink("/srv/bbs/relative.txt", &target), 0);
  EXPECT_EQ(target, "real.txt");
  EXPECT_EQ(host.files.Contents("/srv/bbs/real.txt"), "newer\r\n");
  ExpectNoTemporaryFile();
}

TEST_F(GenerateBulletinsTest, AFailedWriteLeavesThePreviousBulletinWhole) {
  struct Case {
    const char* what;
    Op op;
    int nth;
    int error;
    platform::FileOperation operation;
  };
  // Each row breaks one step. The close numbers show the order: the template is closed first, the
  // bulletin second. A failed owner change counts as a create error and a failed sync as a write
  // error.
  const Case cases[] = {
      {"create", Op::kCreateEntry, 1, EACCES, platform::FileOperation::kCreate},
      {"owner", Op::kSetOwner, 1, EIO, platform::FileOperation::kCreate},
      {"write", Op::kWrite, 1, EIO, platform::FileOperation::kWrite},
      {"sync", Op::kSync, 1, EIO, platform::FileOperation::kWrite},
      {"template close", Op::kClose, 1, EIO, platform::FileOperation::kClose},
      {"bulletin close", Op::kClose, 2, EIO, platform::FileOperation::kClose},
      {"rename", Op::kRenameEntry, 1, EACCES, platform::FileOperation::kRename},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Screen and standard output are cleared for each case, since the checks below expect exactly
    // one line and must not find the text of an earlier stop.
    console::StartConsole();
    host.process.stdout_bytes.clear();
    AddHomeFile("t.txt", "new\r\n");
    AddHomeFile("OUT.TXT", "old\r\n");
    host.files.FailNth(c.op, c.nth, c.error);
    EXPECT_EQ(GenerateExpectingStop("t.txt out.txt"),
              platform::FailureNumberFromErrno(c.error, c.operation));
    EXPECT_NE(host.process.stdout_bytes.find(" at 0005:"), std::string::npos)
        << host.process.stdout_bytes;
    EXPECT_EQ(HomeFile("OUT.TXT"), "old\r\n");
    ExpectNoTemporaryFile();
    // One message names the file that failed: the template for its close,
    // else the bulletin, by the name in RunConfig and its host path.
    const std::string file =
        std::string(c.what) == "template close" ? "T.TXT (t.txt)" : "OUT.TXT (OUT.TXT)";
    const std::vector<std::string> lines = ScreenLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("\xFE ERROR   - ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(": " + file), std::string::npos) << lines[0];
  }
}

// By the time the directory is synced the bulletin has its final name, so even a stop leaves the
// new text in place. EACCES and EINVAL are tolerated; EIO ends the run.
TEST_F(GenerateBulletinsTest, TheDirectoryIsSyncedAfterTheRename) {
  struct Case {
    const char* what;
    int error;     // of the directory sync
    int expected;  // exit code, -1 for a complete generation
  };
  const Case cases[] = {
      {"synced", 0, -1},
      // A directory that may be written but not read cannot be opened to sync.
      {"no read permission", EACCES, -1},
      {"no such sync on this file system", EINVAL, -1},
      {"a failing disk", EIO, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddHomeFile("t.txt", "new\r\n");
    AddHomeFile("OUT.TXT", "old\r\n");
    // The counter runs through all cases, so each one compares with the value before it: one
    // attempt, whether it fails or not.
    const int syncs = host.files.Calls(Op::kSyncDirectory);
    if (c.error != 0) host.files.FailNth(Op::kSyncDirectory, 1, c.error);
    if (c.expected < 0) {
      Generate("t.txt out.txt");
    } else {
      EXPECT_EQ(GenerateExpectingStop("t.txt out.txt"), c.expected);
    }
    EXPECT_EQ(host.files.Calls(Op::kSyncDirectory), syncs + 1);
    // The rename was made either way: the new bulletin is whole.
    EXPECT_EQ(HomeFile("OUT.TXT"), "new\r\n");
    ExpectNoTemporaryFile();
  }
}

TEST_F(GenerateBulletinsTest, TemporaryNamesStayWithinTheNameLimit) {
  // The longest name the fake disk (like Linux) takes: its temporary name
  // is cut, the bulletin keeps its name.
  const std::string name(255, 'N');
  AddHomeFile("t.txt", "new\r\n");
  // "t.txt " and 249 letters make a pair line of 255 characters, the length at which the template
  // test sees lines cut.
  Generate("t.txt " + name.substr(0, 249));
  EXPECT_EQ(HomeFile(name.substr(0, 249)), "new\r\n");
  ExpectNoTemporaryFile();
}

TEST_F(GenerateBulletinsTest, AFullDiskStopsWith101) {
  AddHomeFile("t.txt", "new\r\n");
  AddHomeFile("OUT.TXT", "old\r\n");
  // The failure must hit the temporary file alone, so the old bulletin survives a disk without
  // room for the new one.
  host.files.disk_full = true;
  EXPECT_EQ(GenerateExpectingStop("t.txt out.txt"), platform::kDiskFull);
  EXPECT_EQ(HomeFile("OUT.TXT"), "old\r\n");
  ExpectNoTemporaryFile();
}

TEST_F(GenerateBulletinsTest, AMissingDirectoryStopsWithPathNotFound) {
  AddHomeFile("t.txt", "new\r\n");
  EXPECT_EQ(GenerateExpectingStop("t.txt nodir\\out.txt"), platform::kPathNotFound);
  ExpectNoTemporaryFile();
}

TEST_F(GenerateBulletinsTest, ATemplateReadFailureRemovesTheTemporaryFile) {
  // A bulletin of about 200 KiB: its first chunks are on the disk, in the
  // temporary file, before the template has been read to its end.
  AddHomeFile("big.txt", Repeated(std::string(255, 'a') + "\r\n", 800));
  AddHomeFile("OUT.TXT", "old\r\n");
  host.files.FailReadsFrom(std::string(kHome) + "big.txt", 2 * 64 * 1024, EIO);
  EXPECT_EQ(GenerateExpectingStop("big.txt out.txt"),
            platform::FailureNumberFromErrno(EIO, platform::FileOperation::kRead));
  EXPECT_NE(host.process.stdout_bytes.find(" at 0005:0004."), std::string::npos)
      << host.process.stdout_bytes;
  EXPECT_EQ(host.files.Calls(Op::kCreateEntry), 1);  // the temporary file existed
  EXPECT_EQ(host.files.Calls(Op::kRemoveEntry), 1);
  EXPECT_EQ(HomeFile("OUT.TXT"), "old\r\n");
  ExpectNoTemporaryFile();
}

TEST_F(GenerateBulletinsTest, AUserReadFailureDuringExpansionRemovesTheTemporaryFile) {
  // The run stops inside the user file code, below the writer; the exit
  // cleanup still removes the half-written temporary file.
  AddHomeFile("big.txt", Repeated("~PN01" + std::string(250, 'a') + "\r\n", 800));
  AddHomeFile("OUT.TXT", "old\r\n");
  // Each template line holds one code and so reads the user record once; the 400th read falls
  // about half way through the 800 lines.
  host.files.FailNth(Op::kReadAt, 400, EIO);
  EXPECT_EQ(GenerateExpectingStop("big.txt out.txt"),
            platform::FailureNumberFromErrno(EIO, platform::FileOperation::kRead));
  EXPECT_NE(host.process.stdout_bytes.find(" at 0002:"), std::string::npos)
      << host.process.stdout_bytes;
  EXPECT_EQ(host.files.Calls(Op::kCreateEntry), 1);  // the temporary file existed
  EXPECT_EQ(HomeFile("OUT.TXT"), "old\r\n");
  ExpectNoTemporaryFile();
}

// Protection goes by the file itself and not by its spelling: other case, a relative path, a
// symbolic link and a hard link are all recognised. The message gives the name from the pair
// first, then the protected file it stands for. The last row shows that pairs are checked as they
// are reached, since the bulletin before the refused one is still written.
TEST_F(GenerateBulletinsTest, NeverReplacesABoardFileOrTheRunConfig) {
  struct Case {
    const char* what;
    const char* pair;
    const char* message;  // after the error prefix
    bool one_before;      // a bulletin is written before the refused pair
  };
  const Case cases[] = {
      {"USERS.DAT in another case", "t.txt \\bbs\\Users.Dat",
       "Won't write \\BBS\\USERS.DAT: it is \\BBS\\USERS.DAT", false},
      {"a link to TARNOVEL.DAT", "t.txt link.txt",
       "Won't write LINK.TXT: it is \\BBS\\TARNOVEL.DAT", false},
      {"CONFRENC.DAT by a relative name", "t.txt ..\\..\\bbs\\confrenc.dat",
       "Won't write ..\\..\\BBS\\CONFRENC.DAT: it is \\BBS\\CONFRENC.DAT", false},
      {"a hard link's other name", "t.txt \\bbs\\other.dat",
       "Won't write \\BBS\\OTHER.DAT: it is \\BBS\\CONFRENC.DAT", false},
      {"the RunConfig", "t.txt run.cfg", "Won't write RUN.CFG: it is RUN.CFG", false},
      {"the RunConfig after a bulletin", "t.txt ok.txt\r\nt.txt run.cfg",
       "Won't write RUN.CFG: it is RUN.CFG", true},
  };
  bbsdata::Board().HomeDir = "\\BBS\\";
  const std::vector<std::string> protected_paths = {"/bbs/TARNOVEL.DAT", "/bbs/USERS.DAT",
                                                    "/bbs/CONFRENC.DAT", "/home/sysop/RUN.CFG"};
  host.files.AddFile("/bbs/TARNOVEL.DAT", std::string(9471, 's'));
  host.files.AddFile("/bbs/CONFRENC.DAT", std::string(1674, 'c'));
  host.files.AddHardLink("/bbs/other.dat", "/bbs/CONFRENC.DAT");
  host.files.AddSymlink("/home/sysop/link.txt", "/bbs/TARNOVEL.DAT");
  AddHomeFile("RUN.CFG", "s10\r\n\r\nt.txt run.cfg\r\n");
  AddHomeFile("t.txt", "new\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console::StartConsole();
    host.process.stdout_bytes.clear();
    std::vector<std::string> before;
    // Modification times are compared as well, because rewriting a file with the same bytes would
    // leave its contents equal.
    std::vector<std::int64_t> mtimes;
    for (const std::string& path : protected_paths) {
      before.push_back(host.files.Contents(path));
      mtimes.push_back(host.files.MtimeNs(path));
    }
    const int creates =
        host.files.Calls(Op::kCreateEntry) + host.files.Calls(Op::kOpenEntryForWriting);
    EXPECT_EQ(GenerateExpectingStop(c.pair, "RUN.CFG"), platform::kAccessDenied);
    EXPECT_NE(host.process.stdout_bytes.find("Runtime error 005 at 0005:0003."), std::string::npos)
        << host.process.stdout_bytes;
    std::vector<std::string> lines = ScreenLines();
    ASSERT_FALSE(lines.empty());
    // The error is the last line, not the only one: the case with a bulletin before it also has a
    // "Created" line.
    EXPECT_EQ(lines.back(), std::string("\xFE ERROR   - ") + c.message);
    for (std::size_t i = 0; i < protected_paths.size(); ++i) {
      EXPECT_EQ(host.files.Contents(protected_paths[i]), before[i]) << protected_paths[i];
      EXPECT_EQ(host.files.MtimeNs(protected_paths[i]), mtimes[i]) << protected_paths[i];
    }
    // Nothing was created for the refused pair (the bulletin before it was).
    EXPECT_EQ(host.files.Calls(Op::kCreateEntry) + host.files.Calls(Op::kOpenEntryForWriting),
              creates + (c.one_before ? 1 : 0));
    ExpectNoTemporaryFile();
  }
}

// Works because the template is read to its end before the rename replaces it; opening the output
// in place would empty the file first. Afterwards the codes are gone, so another run would copy
// plain text. RUN.CFG does not exist here, and that does not hinder generation.
TEST_F(GenerateBulletinsTest, ATemplateMayBeItsOwnOutput) {
  AddHomeFile("SELF.TXT", "~PN01\r\n");
  Generate("self.txt self.txt", "RUN.CFG");
  EXPECT_EQ(HomeFile("SELF.TXT"), "John Smith\r\n");
  ExpectNoTemporaryFile();
}

TEST_F(GenerateBulletinsTest, WritesLargeBulletinsInChunks) {
  const std::string big = Repeated(std::string(255, 'a') + "\r\n", 800);
  AddHomeFile("big.txt", big);
  Generate("big.txt out.txt");
  EXPECT_EQ(HomeFile("OUT.TXT"), big);
  // Four writes for 205,600 bytes mean at least 51,400 bytes each on average, where writing line
  // by line would take 800.
  EXPECT_LE(host.files.Calls(Op::kWrite), 4);
}

}  // namespace
}  // namespace bulletin
