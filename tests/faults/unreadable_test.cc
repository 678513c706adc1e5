// Board files that cannot be read: refused (access denied) or failing on
// the disk (read fault). On the fake file system in-process, and with the
// real binary run as a user who may not read them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "acs/conference_file.h"
#include "bbsdata/userfile.h"
#include "boardwriter/boardwriter.h"
#include "driver/run.h"
#include "fakes/fake_host.h"
#include "faults/fault_case.h"

namespace faults {
namespace {

using B = Bulletin;
using namespace std::string_literals;

TEST(UnreadableTest, RealRunAsAUserWhoMayNotReadTheFile) {
  // Root reads every file, so as root the run is made as the user 65534.
  const bool as_nobody = geteuid() == 0;
  if (as_nobody && !CanRunAsNobody())
    GTEST_SKIP() << "root, and no " << kSetpriv << " to run as 65534";
  struct Case {
    const char* file;
    const char* subsystem;
  };
  for (const Case& c :
       {Case{"TARNOVEL.DAT", "0002"}, Case{"USERS.DAT", "0002"}, Case{"CONFRENC.DAT", "0003"}}) {
    const std::string file = c.file;
    RunFaultCase({file + " unreadable",
                  [file](Workspace& w) { ASSERT_EQ(chmod(w.Path("BOARD/" + file).c_str(), 0), 0); },
                  5, c.subsystem, B::kPrevious, B::kPrevious, as_nobody});
  }
}

// A fake disk that refuses to open some paths for reading.
class RefusingFileSystem : public fakes::FakeFileSystem {
 public:
  int OpenRead(const std::string& path, platform::FileHandle* handle) override {
    if (refused.count(path) != 0) return EACCES;
    return FakeFileSystem::OpenRead(path, handle);
  }
  int ScanDirectory(const std::string& dir,
                    platform::FunctionRef<bool(std::string_view)> visit) override {
    if (auto it = scan_errors.find(dir); it != scan_errors.end()) return it->second;
    return FakeFileSystem::ScanDirectory(dir, visit);
  }
  std::set<std::string> refused;
  std::map<std::string, int> scan_errors;  // directory → errno of listing it
};

class UnreadableFakeTest : public ::testing::Test {
 protected:
  UnreadableFakeTest() {
    platform::CurrentHost().files = &disk_;
    // A run that ended early leaves its state behind, as a process would.
    driver::ResetRun();

    std::string error;
    boardwriter::Board board = boardwriter::ParseBoard(kBoardDescription, &error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(boardwriter::SetDataDir(&board, "/board/"));
    board_ = {{"/board/TARNOVEL.DAT", boardwriter::AsString(board.system)},
              {"/board/USERS.DAT", boardwriter::AsString(board.users)},
              {"/board/CONFRENC.DAT", boardwriter::AsString(board.conference)}};
    for (const auto& [path, bytes] : board_) disk_.AddFile(path, bytes);
    disk_.AddFile("/home/sysop/TEMPLATES/POST.TPL", kPostTemplate);
    disk_.AddFile("/home/sysop/BULLETIN/POST.TXT", kPreviousPost);
    disk_.AddFile("/home/sysop/RUN.CFG",
                  "s10&ca\r\n\\board\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n");
  }
  ~UnreadableFakeTest() override { driver::ResetRun(); }

  int Run() {
    const char* argv[] = {"tnbul", "RUN.CFG"};
    return driver::RunProgram(2, argv);
  }

  void ExpectNothingLost() {
    for (const auto& [path, bytes] : board_) EXPECT_EQ(disk_.Contents(path), bytes) << path;
    EXPECT_EQ(disk_.Contents("/home/sysop/BULLETIN/POST.TXT"), kPreviousPost);
    for (const std::string& path : disk_.AllPaths()) {
      EXPECT_FALSE(testsupport::IsTemporaryName(path)) << "temporary file left: " << path;
    }
  }

  fakes::FakeHost host_;
  RefusingFileSystem disk_;
  std::vector<std::pair<std::string, std::string>> board_;
};

// The last line of standard output: "Runtime error NNN at SSSS:OOOO.\n".
std::string LastLine(const std::string& out) {
  const std::size_t at = out.rfind("Runtime error ");
  return at == std::string::npos ? out : out.substr(at);
}

TEST_F(UnreadableFakeTest, RefusedOpenIsAccessDenied) {
  struct Case {
    const char* path;
    const char* site;
  };
  for (const Case& c : {Case{"/board/TARNOVEL.DAT", "0002:"}, Case{"/board/USERS.DAT", "0002:"},
                        Case{"/board/CONFRENC.DAT", "0003:"}}) {
    SCOPED_TRACE(c.path);
    disk_.refused = {c.path};
    host_.process.stdout_bytes.clear();
    EXPECT_EQ(Run(), 5);
    EXPECT_EQ(LastLine(host_.process.stdout_bytes).substr(0, 26),
              std::string("Runtime error 005 at ") + c.site);
    ExpectNothingLost();
    driver::ResetRun();
  }
}

TEST_F(UnreadableFakeTest, ReadFaultAnywhereInAFileIsReported) {
  struct Case {
    const char* path;
    std::uint64_t from;
    const char* site;
  };
  // USERS.DAT also from its second record: the pass stops in the middle.
  for (const Case& c :
       {Case{"/board/TARNOVEL.DAT", 0, "0002:"}, Case{"/board/USERS.DAT", 0, "0002:"},
        Case{"/board/USERS.DAT", 1567, "0002:"}, Case{"/board/CONFRENC.DAT", 1000, "0003:"}}) {
    SCOPED_TRACE(std::string(c.path) + " from " + std::to_string(c.from));
    for (const auto& [path, bytes] : board_) disk_.AddFile(path, bytes);
    disk_.FailReadsFrom(c.path, c.from, EIO);
    host_.process.stdout_bytes.clear();
    EXPECT_EQ(Run(), 161);
    EXPECT_EQ(LastLine(host_.process.stdout_bytes).substr(0, 26),
              std::string("Runtime error 161 at ") + c.site);
    ExpectNothingLost();
    driver::ResetRun();
  }
}

// "Does the template exist" must not answer no when the search itself
// failed: the pair was skipped and the run said "Done." with the bulletin
// never written. The template's name needs a listing of the current
// directory: the pair names TEMPLATES, the disk has "templates".
TEST_F(UnreadableFakeTest, AFailedSearchForATemplateIsNoAbsence) {
  ASSERT_EQ(disk_.Rename("/home/sysop/TEMPLATES", "/home/sysop/templates"), 0);
  struct Case {
    int error;
    int exit_code;  // 0: the pair is skipped as if the template were missing
  };
  for (const Case& c :
       {Case{EIO, 162}, Case{EMFILE, 4}, Case{ENFILE, 4}, Case{ENOMEM, 203}, Case{EACCES, 0}}) {
    SCOPED_TRACE(c.error);
    disk_.scan_errors = {{".", c.error}};
    host_.process.stdout_bytes.clear();
    EXPECT_EQ(Run(), c.exit_code);
    if (c.exit_code != 0) {
      EXPECT_EQ(LastLine(host_.process.stdout_bytes).substr(0, 26),
                "Runtime error " + std::string(c.exit_code < 10 ? "00" : "") +
                    std::to_string(c.exit_code) + " at 0002:");
    }
    ExpectNothingLost();
    driver::ResetRun();
  }
  // With the listing back, the template is found in its other spelling.
  disk_.scan_errors.clear();
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(disk_.Contents("/home/sysop/BULLETIN/POST.TXT"), kPreviousPost);
}

// A file name with a NUL byte named a shorter file on Linux (the path ends
// at the NUL): BULLETIN\CA<NUL>LL.TXT wrote BULLETIN/CA. It names no path.
TEST_F(UnreadableFakeTest, OutputNameWithANulByteNamesNoFile) {
  disk_.AddFile("/home/sysop/RUN.CFG",
                "s10&ca\r\n\\board\r\nTEMPLATES\\POST.TPL BULLETIN\\CA\0LL.TXT\r\n"s);
  EXPECT_EQ(Run(), 3);
  EXPECT_FALSE(disk_.Exists("/home/sysop/BULLETIN/CA"));
  ExpectNothingLost();
}

}  // namespace
}  // namespace faults
