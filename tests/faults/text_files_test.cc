// RunConfig and templates that are not the text files they should be: NUL
// bytes, lines of 10,000 characters, only CRs, only LFs, binary garbage.
// Each is run with the real binary; nothing may crash, hang or be lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "faults/fault_case.h"

namespace faults {
namespace {

using B = Bulletin;
using namespace std::string_literals;

// Bytes of every value from a fixed seed, the same on every run.
std::string Garbage(std::size_t size, std::uint32_t seed) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes.push_back(static_cast<char>(seed >> 24));
  }
  return bytes;
}

constexpr char kPairs[] =
    "TEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\nTEMPLATES\\CALL.TPL BULLETIN\\CALL.TXT\r\n";

TEST(TextFilesTest, RunConfigOfEveryShape) {
  const std::vector<FaultCase> cases = {
      // Line 1 keeps the NUL; the condition then ranks nobody ("\0" is no
      // test that holds), so the bulletins show the empty user.
      {"NUL in line 1", [](Workspace& w) { w.Write("RUN.CFG", "s10\0&ca\r\nBOARD\r\n"s + kPairs); },
       0, "", B::kComplete, B::kComplete},
      // A NUL in a file name names no file: the template is not found, so
      // its pair is skipped; an output name with one cannot be created.
      {"NUL in a template name",
       [](Workspace& w) {
         w.Write("RUN.CFG", "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL\0X BULLETIN\\POST.TXT\r\n"s);
       },
       0, "", B::kPrevious, B::kPrevious},
      {"NUL in an output name",
       [](Workspace& w) {
         w.Write("RUN.CFG", "s10&ca\r\nBOARD\r\nTEMPLATES\\CALL.TPL BULLETIN\\CA\0LL.TXT\r\n"s);
       },
       3, "0005", B::kPrevious, B::kPrevious},
      {"NUL in line 2", [](Workspace& w) { w.Write("RUN.CFG", "s10&ca\r\nBO\0ARD\r\n"s + kPairs); },
       1, "Couldn't find BO ARD\\TARNOVEL.DAT", B::kPrevious, B::kPrevious},
      // The first 255 characters are line 1 and the rest is skipped, so
      // line 2 is still BOARD.
      {"line 1 of 10,000 characters",
       [](Workspace& w) {
         w.Write("RUN.CFG", std::string(10'000, 's') + "\r\nBOARD\r\n" + kPairs);
       },
       0, "", B::kComplete, B::kComplete},
      {"a pair line of 10,000 characters",
       [](Workspace& w) {
         w.Write("RUN.CFG", "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT" +
                                std::string(10'000, 'X') +
                                "\r\nTEMPLATES\\CALL.TPL BULLETIN\\CALL.TXT\r\n");
       },
       // The pair line is cut at 255 characters: the bulletin goes to the
       // file of that long name, POST.TXT stays, the next pair is read.
       0, "", B::kPrevious, B::kBaseline},
      // Every line empty: TARNOVEL finds the board, and there are no pairs.
      {"only CRs", [](Workspace& w) { w.Write("RUN.CFG", std::string(50, '\r')); }, 0, "",
       B::kPrevious, B::kPrevious},
      // A Linux editor's file: LF ends a line as CR LF does.
      {"only LFs",
       [](Workspace& w) {
         w.Write("RUN.CFG", "s10\nBOARD\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\n");
       },
       0, "", B::kComplete, B::kPrevious},
  };
  for (const FaultCase& fault : cases) RunFaultCase(fault);
}

TEST(TextFilesTest, RunConfigOfBinaryGarbageEndsCleanly) {
  // Whatever garbage says, the run ends with an exit code and its message,
  // never with a signal or a hang, and loses nothing.
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Workspace workspace;
    workspace.Write("RUN.CFG", Garbage(4000, seed));
    workspace.TakeSnapshot();
    const RunResult result = workspace.Run({"RUN.CFG"});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.err, "");
    if (result.exit_code == 1) {
      EXPECT_NE(result.out.find(kErrorPrefix), std::string::npos) << result.out;
    } else if (result.exit_code != 0) {
      EXPECT_NE(result.out.rfind("Runtime error "), std::string::npos) << result.out;
    }
    workspace.ExpectNothingLost();
    ExpectBulletin(workspace, "BULLETIN/POST.TXT", B::kPrevious, "", 0);
  }
}

// Templates of every shape, each written as the only pair: the bulletin
// holds exactly what the line rules make of it.
TEST(TextFilesTest, TemplatesOfEveryShape) {
  struct Case {
    const char* name;
    std::string tpl;
    std::string bulletin;
  };
  const std::vector<Case> cases = {
      {"NUL bytes", "a\0b\r\n~PP01\0\r\n"s, "a\0b\r\n70\0\r\n"s},
      {"a line of 10,000 characters", std::string(10'000, 'x') + "\r\nend",
       std::string(255, 'x') + "\r\nend\r\n"},
      {"only CRs", "\r\r\r", "\r\n\r\n\r\n"},
      {"only LFs", "\n\n\n", "\r\n\r\n\r\n"},
      {"a 1Ah byte ends the text", "one\r\ntwo\x1A three\r\n", "one\r\ntwo\r\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace workspace;
    workspace.Write("TEMPLATES/POST.TPL", c.tpl);
    workspace.Write("RUN.CFG", "s10&ca\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n");
    workspace.TakeSnapshot();
    const RunResult result = workspace.Run({"RUN.CFG"});
    EXPECT_EQ(result.exit_code, 0) << result.out;
    workspace.ExpectNothingLost();
    EXPECT_EQ(workspace.Read("BULLETIN/POST.TXT"), c.bulletin);
  }
}

TEST(TextFilesTest, TemplateOfBinaryGarbageGivesACompleteBulletin) {
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Workspace workspace;
    // Garbage without 1Ah, so that all of it is text.
    std::string garbage = Garbage(30'000, seed);
    for (char& c : garbage) {
      if (c == '\x1A') c = 'z';
    }
    workspace.Write("TEMPLATES/POST.TPL", garbage);
    workspace.TakeSnapshot();
    const RunResult result = workspace.Run({"RUN.CFG"});
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(result.signal, 0);
    workspace.ExpectNothingLost();
    // One bulletin line per template line: lines end at CR (with the LF
    // after it) or at a lone LF, and the garbage ends without one.
    int lines = 0;
    for (std::size_t i = 0; i < garbage.size(); ++i) {
      if (garbage[i] == '\r' || (garbage[i] == '\n' && (i == 0 || garbage[i - 1] != '\r'))) ++lines;
    }
    if (garbage.back() != '\r' && garbage.back() != '\n') ++lines;
    const std::string bulletin = workspace.Read("BULLETIN/POST.TXT");
    EXPECT_EQ(CompleteLines(bulletin), lines);
    EXPECT_EQ(workspace.Read("BULLETIN/CALL.TXT"), CleanRun().call);
  }
}

}  // namespace
}  // namespace faults
