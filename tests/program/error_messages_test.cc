// A failed file operation names its file, with the real binary: one line in
// the style of the other error messages says what failed, on which file (the
// name the program used and the host path it reached), then the unchanged
// report line ends the output. Off a terminal every line ends in LF alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "faults/fault_case.h"

namespace driver {
namespace {

using faults::Workspace;

constexpr char kOnePair[] = "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL ";
constexpr char kBulletinOfLine3[] = "line 3 of RUN.CFG (the bulletin)";

void Truncate(const Workspace& w, const std::string& relative, off_t size) {
  ASSERT_EQ(truncate(w.Path(relative).c_str(), size), 0) << relative;
}

struct Case {
  const char* name;
  std::function<void(Workspace&)> spoil;
  int exit_code;
  // The message after "ERROR   - ", on one line;
  // {DIR} stands for the workspace, {UDIR} for it upper-cased (as a pair
  // line is).
  std::string message;
  std::string report_start;  // "Runtime error 100 at 0002:"
  // Where the name came from, as the line after the transcript says it.
  std::string origin;
};

std::string Expand(std::string text, const std::string& dir) {
  std::string upper = dir;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (std::size_t at; (at = text.find("{UDIR}")) != std::string::npos;) text.replace(at, 6, upper);
  for (std::size_t at; (at = text.find("{DIR}")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}

// text as the transcript shows it: rows of 80 cells (a UTF-8 glyph is one
// cell), each without its trailing blanks, joined by LF. The workspace's
// path varies in length, so any byte of a message may end a row.
std::string AsScreenRows(const std::string& text) {
  std::vector<std::string> rows(1);
  int cells = 0;
  for (const char ch : text) {
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80 && ++cells > 80) {
      rows.emplace_back();
      cells = 1;
    }
    rows.back() += ch;
  }
  std::string shown;
  for (std::string& row : rows) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    shown += (shown.empty() ? "" : "\n") + row;
  }
  return shown;
}

TEST(ErrorMessagesTest, EachFailureNamesItsFile) {
  const std::vector<Case> cases = {
      {"a short TARNOVEL.DAT", [](Workspace& w) { Truncate(w, "BOARD/TARNOVEL.DAT", 100); }, 100,
       "Read past the end of the file: BOARD\\TARNOVEL.DAT (BOARD/TARNOVEL.DAT)",
       "Runtime error 100 at 0002:", "line 2 of RUN.CFG"},
      {"no USERS.DAT", [](Workspace& w) { unlink(w.Path("BOARD/USERS.DAT").c_str()); }, 2,
       "File not found: {DIR}/BOARD/USERS.DAT ({DIR}/BOARD/USERS.DAT)",
       "Runtime error 002 at 0002:", "DataDir of BOARD\\TARNOVEL.DAT"},
      {"a short CONFRENC.DAT", [](Workspace& w) { Truncate(w, "BOARD/CONFRENC.DAT", 10); }, 100,
       "Read past the end of the file: {DIR}/BOARD/CONFRENC.DAT ({DIR}/BOARD/CONFRENC.DAT)",
       "Runtime error 100 at 0003:", "DataDir of BOARD\\TARNOVEL.DAT"},
      {"a bulletin directory that is not there",
       [](Workspace& w) { w.Write("RUN.CFG", std::string(kOnePair) + "NOWHERE\\POST.TXT\r\n"); }, 3,
       "Path not found: NOWHERE\\POST.TXT (NOWHERE)",
       "Runtime error 003 at 0005:", kBulletinOfLine3},
      {"a directory deeper down that is not there",
       [](Workspace& w) {
         w.Write("RUN.CFG",
                 std::string(kOnePair) + "\\" + w.dir() + "\\BULLETIN\\OLD\\POST.TXT\r\n");
       },
       3, "Path not found: \\{UDIR}\\BULLETIN\\OLD\\POST.TXT ({DIR}/BULLETIN/OLD)",
       "Runtime error 003 at 0005:", kBulletinOfLine3},
      {"a bulletin on a drive without a mapping",
       [](Workspace& w) { w.Write("RUN.CFG", std::string(kOnePair) + "D:\\POST.TXT\r\n"); }, 3,
       "Path not found: D:\\POST.TXT (drive D: is not mapped; set TNBUL_DRIVE_D to its host "
       "directory)",
       "Runtime error 003 at 0005:", kBulletinOfLine3},
      {"a read-only bulletin",
       [](Workspace& w) {
         w.Write("RUN.CFG", std::string(kOnePair) + "BULLETIN\\POST.TXT\r\n");
         chmod(w.Path("BULLETIN/POST.TXT").c_str(), 0444);
       },
       5, "Access denied: BULLETIN\\POST.TXT (BULLETIN/POST.TXT)",
       "Runtime error 005 at 0005:", kBulletinOfLine3},
      {"a full disk",
       [](Workspace& w) { w.Write("RUN.CFG", std::string(kOnePair) + "/DEV/FULL\r\n"); }, 101,
       "Disk full: /DEV/FULL (/dev/full)", "Runtime error 101 at 0005:", kBulletinOfLine3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w;
    c.spoil(w);
    w.TakeSnapshot();
    const faults::RunResult result = w.Run({"RUN.CFG"});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.out;
    EXPECT_EQ(result.out.find('\r'), std::string::npos) << "a CR in the transcript";
    const std::size_t message = result.out.rfind(faults::kErrorPrefix);
    const std::size_t report = result.out.rfind("Runtime error ");
    ASSERT_NE(message, std::string::npos) << result.out;
    ASSERT_NE(report, std::string::npos) << result.out;
    ASSERT_LT(message, report);
    std::string shown = result.out.substr(message, report - message);
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    // The screen's message as it is, then after the transcript the same
    // failure whole, with where the name came from.
    const std::string message_text = faults::kErrorPrefix + Expand(c.message, w.dir());
    EXPECT_EQ(shown, AsScreenRows(message_text) + "\n" + Expand(c.message, w.dir()) +
                         "; the name comes from " + c.origin);
    // The report line is the last line, unchanged but for its LF.
    const std::string last = result.out.substr(report);
    EXPECT_EQ(last.rfind(c.report_start, 0), 0u) << last;
    EXPECT_EQ(last.size(), 32u) << last;
    EXPECT_EQ(last.back(), '\n');
    w.ExpectNothingLost();
  }
}

TEST(ErrorMessagesTest, AMappedDriveShowsTheHostPathItReached) {
  Workspace w;
  w.Write("RUN.CFG", std::string(kOnePair) + "C:\\TXT\\TOP.TXT\r\n");
  const faults::RunResult result = faults::RunProcess(
      {TNBUL_BINARY, "RUN.CFG"},
      {"TERM=dumb", "TARNOVEL=" + w.dir() + "/BOARD", "TNBUL_DRIVE_C=" + w.dir()}, w.dir(), 30);
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_NE(
      result.out.find(faults::kErrorPrefix + std::string("Path not found: C:\\TXT\\TOP.TXT (")),
      std::string::npos)
      << result.out;
  // After the transcript, whole however the screen wrapped it (a long
  // workspace path), right above the report line.
  const std::string whole = "Path not found: C:\\TXT\\TOP.TXT (" + w.dir() +
                            "/TXT); the name comes from line 3 of RUN.CFG (the bulletin)\n";
  EXPECT_NE(result.out.find(whole + "Runtime error 003 at 0005:"), std::string::npos) << result.out;
}

TEST(ErrorMessagesTest, CouldntFindSaysWhichDriveVariableToSet) {
  struct Case {
    const char* run_config;
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {"s10\r\nC:\\BBS\r\n", {"RUN.CFG"}, "Couldn't find C:\\BBS\\TARNOVEL.DAT\n"},
      {"", {"E:\\RUN.CFG"}, "Couldn't find E:\\RUN.CFG\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Workspace w;
    if (c.run_config[0] != '\0') w.Write("RUN.CFG", c.run_config);
    const faults::RunResult result = w.Run(c.arguments);
    EXPECT_EQ(result.exit_code, 1);
    const std::size_t at = result.out.find(faults::kErrorPrefix + c.message);
    ASSERT_NE(at, std::string::npos) << result.out;
    const char drive = c.message[14];
    // The hint is the screen's last line; what the run says after the
    // screen may follow.
    const std::string hint = std::string("            drive ") + drive +
                             ": is not mapped; set TNBUL_DRIVE_" + drive +
                             " to its host directory\n";
    EXPECT_EQ(
        result.out.substr(at + std::strlen(faults::kErrorPrefix) + c.message.size(), hint.size()),
        hint);
  }
}

}  // namespace
}  // namespace driver
