// tnbul --check RUNCFG with the real binary: a table of RunConfigs, each with
// the exit code and the lines its report must hold; no case writes a file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "driver/check.h"
#include "faults/fault_case.h"

namespace driver {
namespace {

using faults::Workspace;

constexpr char kPairs[] =
    "TEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\nTEMPLATES\\CALL.TPL BULLETIN\\CALL.TXT\r\n";

// One row of the table. The strings in shown are searched for one by one, so neither their order
// nor their being neighbours is tested; a closing \n pins the end of a report line, and a string
// that breaks off early leaves the rest of its line open. Warnings alone keep exit_code at 0, a
// problem makes it kCheckFoundProblems.
struct Case {
  const char* name;
  // Changes a fresh workspace before the check starts. An empty body tests the workspace with the
  // RUN.CFG it comes with.
  std::function<void(Workspace&)> set_up;
  int exit_code;
  std::vector<std::string> shown;  // each somewhere in the transcript
};

TEST(CheckModeTest, ReportsAndExitCodes) {
  const std::vector<Case> cases = {
      {"a sound RunConfig",
       [](Workspace&) {},
       0,
       {"Check of RUN.CFG", "  & S10: security level at least 10\n",
        "  & CA: the condition of conference A in CONFRENC.DAT: \"s10\"\n",
        "the directory comes from line 2 of RUN.CFG\n",
        "DataDir (from TARNOVEL.DAT): ", "3 users in USERS.DAT: 2 ranked\n",
        "    1 left out by the excluded status, 0 not meeting the condition\n",
        "table P (posts): Anna Karenina with 70\n",
        "table R (posts per call): Anna Karenina with 5.83\n",
        "  line 3: TEMPLATES\\POST.TPL -> BULLETIN\\POST.TXT\n",
        "(CR LF line ends (DOS), 3 lines)\n", "BULLETIN/POST.TXT (replaces the file there, ",
        "BULLETIN/CALL.TXT (a new file, directory writable)\n",
        "  RunConfig: CR LF line ends (DOS)\n",
        "Result: a run writes all 2 bulletins named (0 warnings)\n"}},
      {"words in the condition; no line 2",
       [](Workspace& w) { w.Write("RUN.CFG", std::string("S20 AND !FL\r\n\r\n") + kPairs); },
       0,
       {"warning: AND is read letter by letter, not as a word; write & (or nothing)\n",
        "  & A: age at least 65535 years: A without a number is never met\n",
        "  & N: no such test, counts as true\n", "  & D: D without a number is never met\n",
        "  ! FL: letter flag L set\n", "3 users in USERS.DAT: 0 ranked\n",
        "warning: the condition ranks nobody", "(5 warnings)",
        "the directory comes from the variable TARNOVEL ("}},
      {"an operator in a condition's place",
       [](Workspace& w) { w.Write("RUN.CFG", std::string("S20&!FL\r\nBOARD\r\n") + kPairs); },
       0,
       {"  & S20: security level at least 20\n", "  & !: no such test, counts as true\n",
        "    warning: an operator in a condition's place", "  & FL: letter flag L set\n"}},
      {"markers and groups",
       [](Workspace& w) {
         // Two numbers change on the way. S300 acts as S44 because 300 - 256 = 44, what is left in
         // one byte. The group lacks its closing bracket, so its last character goes: Y2000
         // becomes Y200, and 200 minutes are 3 * 60 + 20, or 03:20.
         w.Write("RUN.CFG", std::string("s300|(gf&y2000\r\nBOARD\r\n") + kPairs);
       },
       0,
       {"  & S300: security level at least 44 (S300 acts as S44)\n",
        "  |(GF&Y2000: or the group, as one value\n",
        "warning: the group has no closing ), so its last character is dropped\n",
        "    & GF: sex is F (female)\n", "    & Y200: time of day at least 03:20\n"}},
      {"a template that is not there",
       [](Workspace& w) {
         w.Write(
             "RUN.CFG",
             std::string("s10\r\nBOARD\r\nTEMPLATES\\NONE.TPL BULLETIN\\NONE.TXT\r\n") + kPairs);
       },
       kCheckFoundProblems,
       {"  line 3: TEMPLATES\\NONE.TPL -> BULLETIN\\NONE.TXT\n",
        "    problem: template not found, this pair is skipped (not there: no TEMPLATES/N",
        "Result: 1 problem: a run writes 2 of the 3 bulletins named"}},
      {"a bulletin directory that is not there",
       [](Workspace& w) {
         // The template exists here, so the check gets as far as the bulletin. A missing bulletin
         // directory stops the run, where a missing template only skips the pair.
         w.Write("RUN.CFG", "s10\r\nBOARD\r\nTEMPLATES\\POST.TPL NODIR\\POST.TXT\r\n");
       },
       kCheckFoundProblems,
       {"    problem: bulletin: not there: no NODIR; Path not found: a run stops here wit",
        "Runtime error 003"}},
      {"a stop before the later pairs",
       [](Workspace& w) {
         // The failing pair has to come first: both pairs after it are sound, yet the result is 0
         // of 3. They are marked as not reached and add no problems, so the count stays at 1.
         w.Write("RUN.CFG",
                 std::string("s10\r\nBOARD\r\nTEMPLATES\\CALL.TPL NODIR\\CALL.TXT\r\n") + kPairs);
       },
       kCheckFoundProblems,
       {"    (a run has stopped before this line)\n",
        "Result: 1 problem: a run writes 0 of the 3 bulletins named"}},
      {"a bulletin that is a file of the run",
       [](Workspace& w) { w.Write("RUN.CFG", "s10\r\nBOARD\r\nTEMPLATES\\POST.TPL run.cfg\r\n"); },
       kCheckFoundProblems,
       {"    problem: bulletin RUN.CFG is RUN.CFG, a file of the run; a run refuses to re"}},
      {"a read-only bulletin",
       [](Workspace& w) { chmod(w.Path("BULLETIN/POST.TXT").c_str(), 0444); },
       kCheckFoundProblems,
       {"problem: bulletin BULLETIN/POST.TXT is read-only; Access denied"}},
      {"two pairs writing one bulletin",
       [](Workspace& w) {
         // The second bulletin name differs only in case and must still count as the same file.
         // The warning belongs to the later pair, because that is the one whose text remains.
         w.Write("RUN.CFG",
                 "s10\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n"
                 "TEMPLATES\\CALL.TPL bulletin\\post.txt\r\n");
       },
       0,
       {"    warning: line 3 writes the same bulletin; this later one replaces it\n"}},
      // A run skips such lines: a problem (it was a warning, exit 0).
      {"a line that names no bulletin, and one separated by a Tab",
       [](Workspace& w) {
         w.Write("RUN.CFG",
                 "s10\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n"
                 "TEMPLATES\\CALL.TPL\r\nTEMPLATES\\CALL.TPL\tBULLETIN\\CALL.TXT\r\n");
       },
       kCheckFoundProblems,
       {"  problem: line 4: TEMPLATES\\CALL.TPL has no bulletin name after it, so a run skips "
        "it\n",
        "  problem: line 5: TEMPLATES\\CALL.TPL\xE2\x97\x8B"  // the Tab's glyph
        "BULLETIN\\CALL.TXT separates its names by a Tab, "
        "not a blank, so a run skips it\n",
        "Result: 2 problems: a run writes 1 of the 1 bulletins named"}},
      // The run finds the bulletin of line 3 as the template of line 4.
      {"a template written by an earlier pair",
       [](Workspace& w) {
         w.Write("RUN.CFG",
                 "s10\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\OUT1.TPL\r\n"
                 "bulletin\\out1.tpl BULLETIN\\CALL.TXT\r\n");
       },
       0,
       {"    template: the bulletin of line 3, written earlier in the run\n",
        "Result: a run writes all 2 bulletins named"}},
      {"templates in UTF-8, one with a byte-order mark",
       [](Workspace& w) {
         // Two box-drawing characters of three bytes each and no byte-order mark, so the suggested
         // command needs iconv alone.
         w.Write("TEMPLATES/POST.TPL", "\xE2\x94\x80\xE2\x94\x80 ~PN01\r\n");
         // The mark, EF BB BF, is the only non-ASCII text here. Code page 437 has no character for
         // it, which is why the suggested command removes it with sed before iconv runs.
         w.Write("TEMPLATES/CALL.TPL", "\xEF\xBB\xBF~CN01\r\n");
       },
       0,
       {"    warning: it holds UTF-8 (box lines would come out as ",
        "Convert it: iconv -f UTF-8 -t CP437 'TEMPLATES/POST.TPL' > 'TEMPLATES/POST.TPL.437' && "
        "mv 'TEMPLATES/POST.TPL.437' 'TEMPLATES/POST.TPL'\n",
        "    warning: it starts with a UTF-8 byte-order mark; the run reads code page 437. "
        "Convert it: sed '1s/^\\xEF\\xBB\\xBF//' 'TEMPLATES/CALL.TPL' | iconv -f UTF-8 -t CP437 > "
        "'TEMPLATES/CALL.TPL.437' && mv 'TEMPLATES/CALL.TPL.437' 'TEMPLATES/CALL.TPL'\n"}},
      {"Linux line ends",
       [](Workspace& w) {
         // Bare LF must split the RunConfig into the same three lines as CR LF does; the exit code
         // stays 0.
         w.Write("RUN.CFG", "s10\nBOARD\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\n");
         // One CR LF and two LF, the counts the report has to give for mixed line ends.
         w.Write("TEMPLATES/POST.TPL", "a\r\nb\nc\n");
       },
       0,
       {"  RunConfig: LF line ends (Linux)\n", "(mixed line ends: 1 CR LF 2 LF, 3 lines)\n"}},
      {"no TARNOVEL.DAT",
       [](Workspace& w) { w.Write("RUN.CFG", std::string("s10\r\nNOWHERE\r\n") + kPairs); },
       kCheckFoundProblems,
       {"  TARNOVEL.DAT: NOWHERE\\TARNOVEL.DAT (not there: no NOWHERE)\n",
        "    the directory comes from line 2 of RUN.CFG\n",
        "    problem: no TARNOVEL.DAT there: a run stops with \"Couldn't find",
        "Result: a run stops before it writes any bulletin"}},
      {"no TARNOVEL.DAT where the variables lead",
       [](Workspace& w) {
         unlink(w.Path("BOARD/TARNOVEL.DAT").c_str());
         w.Write("RUN.CFG", std::string("s10\r\n\r\n") + kPairs);
       },
       kCheckFoundProblems,
       // The run's own account of its search.
       {"    TARNOVEL.DAT was not found in any place tried, in this order:\n", "      1. TARNOVEL=",
        "      2. TN (unset): \\TARNOVEL.DAT (no ", "      4. the program's own directory: ",
        "Result: a run stops before it writes any bulletin"}},
      // The run never comes to CA, so never reads the short file: neither
      // does the check (it stopped with 100).
      {"a short CONFRENC.DAT that the condition never needs",
       [](Workspace& w) {
         w.Write("BOARD/CONFRENC.DAT", "short");
         // CA stands behind an "or" here. The next case has the same five-byte file and differs in
         // the condition alone, so the two together show that the file counts only when it is
         // read.
         w.Write("RUN.CFG", std::string("B5|CA\r\nBOARD\r\n") + kPairs);
       },
       0,
       {"  | CA: the condition of conference A in CONFRENC.DAT (the run never comes to it, so "
        "never reads the file)\n",
        "Result: a run writes all 2 bulletins named"}},
      // The run comes to CA and stops reading the short file: so does the
      // check, and the condition's line says so.
      {"a short CONFRENC.DAT that the condition needs",
       [](Workspace& w) {
         w.Write("BOARD/CONFRENC.DAT", "short");
         // With CA as the whole condition nothing can settle it earlier, so the file must be read.
         w.Write("RUN.CFG", std::string("CA\r\nBOARD\r\n") + kPairs);
       },
       kCheckFoundProblems,
       {"  & CA: the condition of conference A in CONFRENC.DAT (the run stops reading the file)\n",
        "Result: a run stops before it writes any bulletin"}},
      // The check goes on past a board file a run stops at, and says so.
      {"no USERS.DAT where DataDir leads",
       [](Workspace& w) { unlink(w.Path("BOARD/USERS.DAT").c_str()); },
       kCheckFoundProblems,
       {"  DataDir (from TARNOVEL.DAT): ",
        "  problem: a run stops opening USERS.DAT: File not found",
        "Result: a run stops before it writes any bulletin",
        "  a run stops opening USERS.DAT, with Runtime error 002\n"}},
      {"an unmapped drive",
       [](Workspace& w) { w.Write("RUN.CFG", std::string("s10\r\nC:\\BBS\r\n") + kPairs); },
       kCheckFoundProblems,
       {"(drive C: is not mapped; set TNBUL_DRIVE_C)\n",
        "no drive letter is mapped (no TNBUL_DRIVE_A to _Z is set)\n"}},
  };
  // Each case gets its own Workspace, so a deleted file or a changed mode can't reach the next
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workspace w;
    c.set_up(w);
    // Taken after set_up, so that the case's own changes belong to the state that must survive the
    // check.
    w.TakeSnapshot();
    const faults::RunResult result = w.Run({"--check", "RUN.CFG"});
    EXPECT_EQ(result.exit_code, c.exit_code) << result.out;
    // Problems are part of the report on standard output; standard error stays empty even when the
    // exit code is not 0.
    EXPECT_EQ(result.err, "");
    for (const std::string& line : c.shown) {
      EXPECT_NE(result.out.find(line), std::string::npos) << line << "\nin:\n" << result.out;
    }
    // A check writes nothing: the bulletins are as they were.
    w.ExpectNothingLost();
    // This holds for cases whose report says a run would replace the file, too.
    faults::ExpectBulletin(w, "BULLETIN/POST.TXT", faults::Bulletin::kPrevious, "", 0);
    // The sound case reports CALL.TXT as a new file, so its previous state is that it isn't there.
    faults::ExpectBulletin(w, "BULLETIN/CALL.TXT", faults::Bulletin::kPrevious, "", 0);
  }
}

TEST(CheckModeTest, EndsLikeARunWhereARunWouldStopAtOnce) {
  Workspace w;
  // No such RunConfig: the help screen and exit code 1, as for a run.
  const faults::RunResult missing = w.Run({"--check", "none.cfg"});
  // The name is given in lower case and comes back as NONE.CFG: a RunConfig name is upper-cased
  // after --check as well.
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.out.find(std::string(faults::kErrorPrefix) + "Couldn't find NONE.CFG\n"),
            std::string::npos)
      << missing.out;
  // --check alone checks nothing: the usage lines and exit code 1 (it was
  // taken as a RunConfig named --CHECK).
  const faults::RunResult alone = w.Run({"--check"});
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_NE(alone.out.find("Usage   - tnbul RUNCFG"), std::string::npos) << alone.out;
  // The usage lines alone would not prove the point; this makes sure that the option was not
  // looked up as a file name.
  EXPECT_EQ(alone.out.find("Couldn't find"), std::string::npos) << alone.out;
}

}  // namespace
}  // namespace driver
