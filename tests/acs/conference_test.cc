// The conference condition C and its reading of CONFRENC.DAT.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "acs/acs.h"
#include "acs/conference_file.h"
#include "acs_fixture.h"
#include "console/console.h"
#include "failure/failure.h"
#include "platform/host.h"
#include "support/run_state.h"
#include "support/run_stop.h"

namespace acs {
namespace {

using Op = fakes::FakeFileSystem::Op;

class ConferenceTest : public AcsFixture {
 protected:
  ConferenceTest() {
    SetDataDir("\\BBS\\");
    host.files.AddDirectory("/bbs");
    SetLevelS(10);
  }
  // Evaluates and expects the run to stop; returns its report line.
  std::string StopLine(const char* acs) {
    console::StartConsole();  // each stop ends a run of its own
    if (testsupport::StopCodeOf([&] { AcsOk(acs); }) != -1) {
      // The message names the file, then the report line ends the output.
      const std::string& out = host.process.stdout_bytes;
      const std::size_t line = out.rfind("Runtime error ");
      EXPECT_NE(out.find("\xE2\x96\xA0 ERROR   - "), std::string::npos) << out;
      EXPECT_NE(out.find("\\BBS\\CONFRENC.DAT ("), std::string::npos) << out;
      return line == std::string::npos ? out : out.substr(line);
    }
    ADD_FAILURE() << acs << " did not stop the run";
    return "";
  }
};

TEST_F(ConferenceTest, WithoutAConferenceFileEveryCIsTrue) {
  for (const char* acs : {"CA", "ca", "C", "C[", "CZ", "!CA"}) {
    EXPECT_EQ(AcsOk(acs), std::string(acs) != "!CA") << acs;
  }
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 0);
}

TEST_F(ConferenceTest, TheEntryOfTheLetterDecides) {
  struct Case {
    std::string entry;
    std::uint8_t level;
    bool expected;
  };
  const Case cases[] = {
      {"", 10, true},       {"%", 10, false},  {"^", 0, true},
      {"s10", 10, true},    {"s10", 9, false}, {"S5|GF", 4, false},
      {"S5 | gf", 6, true}, {"", 4, true},  // emptied since the last read: nothing of it is left
  };
  for (const Case& c : cases) {
    WriteConferences({{'A', c.entry}});
    SetLevelS(c.level);
    EXPECT_EQ(AcsOk("CA"), c.expected) << '"' << c.entry << "\" at level " << int(c.level);
    EXPECT_EQ(AcsOk("ca"), c.expected) << '"' << c.entry << "\" at level " << int(c.level);
  }
}

TEST_F(ConferenceTest, EntriesRunFromAtSignToZ) {
  WriteConferences({{'@', "%"}, {'A', "S10"}, {'M', "S11"}, {'Y', ""}, {'Z', "%"}});
  EXPECT_FALSE(AcsOk("C@"));
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_FALSE(AcsOk("CM"));
  EXPECT_TRUE(AcsOk("CY"));
  EXPECT_FALSE(AcsOk("CZ"));
}

TEST_F(ConferenceTest, ALetterOutsideTheRecordIsNotMetButTheFileIsStillRead) {
  WriteConferences({});
  for (const char* acs : {"C", "C[", "C?", "C1", "C(", "(C)"}) {
    testsupport::ForgetConferenceRecord();
    const int reads = host.files.Calls(Op::kRead);
    EXPECT_FALSE(AcsOk(acs)) << acs;
    EXPECT_EQ(host.files.Calls(Op::kRead), reads + 1) << acs;
  }
}

TEST_F(ConferenceTest, ASkippedConditionDoesNotTouchTheFile) {
  // Entry A would make CA false; reading it would change every answer below.
  WriteConferences({{'A', "%"}});
  SetLevelS(25);
  for (const char* acs : {"S20|CA", "S30&CA", "S30!CA", "S30(CA)", "(S30&CA)", "(S20|CA)"}) {
    EXPECT_EQ(AcsOk(acs), std::string(acs).find('|') != std::string::npos) << acs;
  }
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 0);
  EXPECT_EQ(host.files.Calls(Op::kScanDirectory), 0);

  SetLevelS(10);
  EXPECT_FALSE(AcsOk("S20|CA"));
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 1);
}

TEST_F(ConferenceTest, OnlyTheFirstRecordIsRead) {
  // Z's length byte reaches past the record: it is cut at the record's end,
  // and the "%" behind the record is never seen.
  std::string bytes = ConferenceRecord({{'Z', "S10"}});
  bytes[1612] = static_cast<char>(255);
  bytes += "%%%%%%%%";
  host.files.AddFile(kConferencePath, bytes);
  SetLevelS(10);
  EXPECT_TRUE(AcsOk("CZ"));
  SetLevelS(9);
  EXPECT_FALSE(AcsOk("CZ"));
}

TEST_F(ConferenceTest, ALengthByteIsTakenAsStoredWithinTheRecord) {
  // Y's text runs on into Z's entry, whose text is "%".
  std::string bytes = ConferenceRecord({{'Y', "S10"}, {'Z', "%"}});
  bytes[1550] = 100;
  host.files.AddFile(kConferencePath, bytes);
  EXPECT_FALSE(AcsOk("CY"));
}

TEST_F(ConferenceTest, AConferenceThatLeadsBackToItselfIsNotMet) {
  WriteConferences({{'A', "CA"}});
  EXPECT_FALSE(AcsOk("CA"));

  WriteConferences({{'A', "CB"}, {'B', "CA"}});
  EXPECT_FALSE(AcsOk("CA"));
  EXPECT_FALSE(AcsOk("CB"));

  // The cycle is cut where it closes; the rest of the entry still counts.
  WriteConferences({{'A', "CB|S10"}, {'B', "CA"}});
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_TRUE(AcsOk("CA"));  // nothing is left marked in progress
  SetLevelS(9);
  EXPECT_FALSE(AcsOk("CA"));

  // A conference used twice in a row, not inside itself, is no cycle.
  WriteConferences({{'A', "S10"}, {'B', "CA&CA"}});
  SetLevelS(10);
  EXPECT_TRUE(AcsOk("CB"));
}

TEST_F(ConferenceTest, AChainThroughEveryEntryEnds) {
  std::map<char, std::string> entries;
  for (char c = '@'; c < 'Z'; ++c) entries[c] = std::string("C") + static_cast<char>(c + 1);
  entries['Z'] = "C@";
  WriteConferences(entries);
  EXPECT_FALSE(AcsOk("C@"));

  entries['Z'] = "S10";
  WriteConferences(entries);
  EXPECT_TRUE(AcsOk("CM"));
}

TEST_F(ConferenceTest, EachConferenceIsEvaluatedOncePerEvaluation) {
  // A to D each refer to the next 30 times; E reads the clock (A0). A
  // literal evaluation would ask E 30^4 times.
  std::map<char, std::string> entries;
  for (char letter = 'A'; letter < 'E'; ++letter) {
    for (int i = 0; i < 30; ++i)
      entries[letter] += std::string("C") + static_cast<char>(letter + 1);
  }
  entries['E'] = "A0";
  WriteConferences(entries);
  host.clock.today_calls = 0;
  EXPECT_TRUE(AcsOk("CA&CB&(CC|CD)"));
  EXPECT_EQ(host.clock.today_calls, 1);
  // The next user (the next evaluation) is asked afresh.
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_EQ(host.clock.today_calls, 2);
}

TEST_F(ConferenceTest, AKeyboardBreakIsNoticedWithinAnEvaluation) {
  WriteConferences({{'A', "CB"}, {'B', "S10"}});
  console::SetBreakHandler([] { failure::EndRun(255); });  // as the run's
  ASSERT_TRUE(AcsOk("CA"));  // the file read: no look at the keyboard from here to A's
  // The break comes at B, while A is in progress.
  host.process.break_at_call = 2;
  EXPECT_EQ(testsupport::StopCodeOf([] { AcsOk("CA"); }), 255) << "the break was not noticed";
  EXPECT_EQ(host.process.break_at_call, 0) << "not noticed at B";
  // A is not left in progress for the next evaluation.
  host.process.break_requested = false;
  EXPECT_TRUE(AcsOk("CA"));
}

TEST_F(ConferenceTest, EveryConditionOfACycleAnswersAfresh) {
  // Entered from B: A meets B in progress (false), so B is true. Asked again
  // from the outside, A meets B afresh, and B then meets A in progress.
  WriteConferences({{'A', "CB"}, {'B', "!CA"}});
  EXPECT_TRUE(AcsOk("CB"));
  EXPECT_TRUE(AcsOk("CB&CA"));
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_TRUE(AcsOk("CA&CB"));
  // The same C within one entry answers the same where the in-progress
  // conferences it can reach are the same.
  WriteConferences({{'A', "CB&CB"}, {'B', "!CA"}});
  EXPECT_TRUE(AcsOk("CA"));
}

// An answer computed under a cut (a conference in progress) must not stand
// where the same C is met with another set in progress. Users are Sex M or
// F with an empty BirthDate (A99 holds), at 02:00 (Y86 holds) or 01:00.
TEST_F(ConferenceTest, AnAnswerUnderACutIsNotUsedWhereTheCutIsNot) {
  struct Case {
    const char* entry_k;  // G, M, U and X are fixed
    const char* condition;
    char sex;
    int hour;
    bool expected;
  };
  // M is met under K's cut and K under M's; X is never met ("%").
  const Case cases[] = {
      // Inside G, K is first met with M in progress (its CM false); G's own
      // CK, with only G in progress, meets M afresh (true).
      {"CUCM&CM", "CG", 'M', 2, true},
      {"CUCM&CM", "CG", 'F', 2, false},  // M is GM alone: false
      {"CUCM&CM", "CG", 'M', 1, false},  // U false: K false everywhere
      {"CUCM&CM", "CK", 'M', 2, true},
      {"CUCM&CM", "CM", 'M', 2, true},
      {"CUCM&CM", "CM&CK&CG", 'M', 2, true},
      {"CUCM&CM", "CM&CK&CG", 'F', 2, false},
      // The mirror: K true under M's cut, false where M is met afresh.
      {"CU!CM", "CG", 'M', 2, false},
      {"CU!CM", "CK", 'M', 2, false},
      {"CU!CM", "CM", 'M', 2, true},
      {"CU!CM", "CM&CK", 'M', 2, false},
      {"CU!CM", "CM!CK", 'M', 2, true},
      {"CU!CM", "CG", 'F', 2, false},
      {"CU!CM", "CM|CK", 'F', 2, true},  // M false for F, so K true
      {"CU!CM", "CK", 'M', 1, false},
  };
  SetToday(2025, 6, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entry_k) + " / " + c.condition + " / " + c.sex);
    WriteConferences(
        {{'G', "CMCKa99"}, {'M', "CKCX|GM"}, {'K', c.entry_k}, {'U', "Y86"}, {'X', "S%6 6"}});
    SetSex(c.sex);
    SetTime(c.hour, 0);
    EXPECT_EQ(AcsOk(c.condition), c.expected);
  }
}

// The copy that a pass walks answers as the condition does, for every user
// of a small grid (levels, flags F and Z, sex), whichever Cs it replaces.
TEST_F(ConferenceTest, InlinedConferencesAnswerAsTheConditionDoes) {
  const std::string long_flat = "S1&S2&S3&S4&S5&S6&S7&S8&S9&S1&S2&S3&S4&S5&S6&S7&S8&S9&S1&!FZ";
  std::string many_cs;  // 85 Cs of 20 tests each: more than a copy holds
  while (many_cs.size() + 3 <= 255) many_cs += many_cs.empty() ? "CA" : "&CA";
  struct Case {
    std::map<char, std::string> entries;  // none: no conference file
    bool file;
    std::string condition;
    bool replaced;    // anything replaced
    bool flat;        // the copy holds no C
    int table_tests;  // of the copy
  };
  const Case cases[] = {
      {{}, false, "S20 ! FL & CA & (GF | S100)", true, true, 4},
      {{}, false, "!CA|CB", true, true, 0},
      {{{'A', "!FZ & S10"}}, true, "S20 ! FL & CA & (GF | S100)", true, true, 6},
      {{{'A', "!FZ & S10"}}, true, "CA|!CA&S5", true, true, 6},
      {{{'A', ""}, {'B', "%"}, {'C', "^"}}, true, "CA&CB|S10", true, true, 1},
      {{{'A', ""}, {'B', "%"}, {'C', "^"}}, true, "CC&S10", true, true, 1},
      {{{'A', "S5|GF"}}, true, "C&CA|C[", true, true, 0},
      {{{'A', "CB"}, {'B', "S10"}}, true, "CA", false, false, 0},
      {{{'A', "CB"}, {'B', "S10"}}, true, "CA&CB|FZ", true, false, 0},
      {{{'A', "CB"}, {'B', "!CA"}}, true, "CA|CB", false, false, 0},
      {{{'A', long_flat}}, true, many_cs, true, false, 0},
  };
  for (const Case& c : cases) {
    if (c.file) {
      WriteConferences(c.entries);
    } else {
      host.files.Remove(kConferencePath);
      testsupport::ForgetConferenceRecord();
    }
    CompiledAcs compiled;
    CompileAcs(text::ShortString(std::string_view(c.condition)), &compiled);
    CompiledAcs inlined;
    EXPECT_FALSE(InlineConferences(compiled, &inlined)) << c.condition << ": before the file";
    ClearUser();
    AcsOk("C@");  // the run's conference answer, read
    ASSERT_EQ(InlineConferences(compiled, &inlined), c.replaced) << c.condition;
    if (!c.replaced) continue;
    EXPECT_EQ(inlined.flat, c.flat) << c.condition;
    EXPECT_EQ(inlined.table_tests, c.table_tests) << c.condition;
    EXPECT_LE(inlined.count, CompiledAcs::kMaxTokens) << c.condition;
    ForEachGridUser([&](const Subject& subject, const std::string& user) {
      EXPECT_EQ(EvaluateAcs(inlined, subject), EvaluateAcs(compiled, subject))
          << c.condition << " for " << user;
    });
  }
}

TEST_F(ConferenceTest, FailuresStopTheRun) {
  struct Case {
    const char* what;
    Op op;
    int error;
    const char* line;
  };
  const Case cases[] = {
      {"open", Op::kOpenRead, EACCES, "Runtime error 005 at 0003:0101.\n"},
      {"read", Op::kRead, EIO, "Runtime error 161 at 0003:0102.\n"},
      {"close", Op::kClose, EIO, "Runtime error 162 at 0003:0103.\n"},
  };
  for (const Case& c : cases) {
    host.process.stdout_bytes.clear();
    WriteConferences({{'A', "S10"}});
    host.files.FailNth(c.op, 1, c.error);
    EXPECT_EQ(StopLine("CA"), c.line) << c.what;
  }
}

TEST_F(ConferenceTest, AShortFileIsFailure100) {
  host.files.AddFile(kConferencePath, std::string(bbsdata::kConferenceRecordSize - 1, '\0'));
  EXPECT_EQ(StopLine("CA"), "Runtime error 100 at 0003:0102.\n");
}

TEST_F(ConferenceTest, AReadOnlyFileIsRead) {
  WriteConferences({{'A', "%"}});
  host.files.SetReadOnly(kConferencePath);
  EXPECT_FALSE(AcsOk("CA"));
}

// One read per run: the answer of the first C serves the whole run.
class ConferenceRunTest : public ConferenceTest {
 protected:
  // One user after another, as the statistics pass asks.
  void ExpectForLevels(const std::map<std::uint8_t, bool>& expected) {
    for (const auto& [level, result] : expected) {
      SetLevelS(level);
      EXPECT_EQ(AcsOk("CA"), result) << "level " << int(level);
    }
  }
};

TEST_F(ConferenceRunTest, TheFileIsReadOnceForManyUsers) {
  WriteConferences({{'A', "S10"}, {'B', "CA"}});
  for (int round = 0; round < 50; ++round) ExpectForLevels({{9, false}, {10, true}, {11, true}});
  EXPECT_TRUE(AcsOk("CB"));
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 1);
  EXPECT_EQ(host.files.Calls(Op::kRead), 1);
  EXPECT_EQ(host.files.OpenHandles(), 0);
}

TEST_F(ConferenceRunTest, AMissingFileIsLookedForOnce) {
  EXPECT_TRUE(AcsOk("CA"));
  const int listings = host.files.Calls(Op::kScanDirectory);
  const int stats = host.files.Calls(Op::kStat);
  for (int round = 0; round < 20; ++round) EXPECT_TRUE(AcsOk("CA"));
  EXPECT_EQ(host.files.Calls(Op::kScanDirectory), listings);
  EXPECT_EQ(host.files.Calls(Op::kStat), stats);
  EXPECT_EQ(host.files.Calls(Op::kOpenRead), 0);
}

TEST_F(ConferenceRunTest, AChangeDuringARunIsSeenByTheNextRun) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::map<std::uint8_t, bool> next_run;
  };
  const Case cases[] = {
      {"rewritten",
       [this] {
         host.files.AddFile(kConferencePath, ConferenceRecord({{'A', "S20"}}));
       },
       {{15, false}, {20, true}}},
      {"removed",
       [this] { ASSERT_EQ(host.files.Remove(kConferencePath), 0); },
       {{0, true}, {20, true}}},
      {"cut short", [this] { host.files.AddFile(kConferencePath, std::string(100, '\0')); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteConferences({{'A', "S10"}});
    ExpectForLevels({{9, false}, {15, true}});
    c.change();
    ExpectForLevels({{9, false}, {15, true}, {20, true}});
    testsupport::ForgetConferenceRecord();  // the next run
    ExpectForLevels(c.next_run);
  }
  // The next run of the last case reads the short file: failure 100.
  EXPECT_EQ(StopLine("CA"), "Runtime error 100 at 0003:0102.\n");
}

TEST_F(ConferenceRunTest, AFileCreatedDuringARunIsSeenByTheNextRun) {
  EXPECT_TRUE(AcsOk("CA"));
  host.files.AddFile(kConferencePath, ConferenceRecord({{'A', "%"}}));
  EXPECT_TRUE(AcsOk("CA"));
  testsupport::ForgetConferenceRecord();
  EXPECT_FALSE(AcsOk("CA"));
}

TEST_F(ConferenceRunTest, AFailedReadKeepsNothing) {
  WriteConferences({{'A', "S10"}});
  host.files.FailNth(Op::kRead, 1, EIO);
  EXPECT_EQ(StopLine("CA"), "Runtime error 161 at 0003:0102.\n");
  EXPECT_EQ(ConferencesReadSoFar(), ConferencesRead::kFailed);
  EXPECT_FALSE(ConferenceAnswerKnown());
  EXPECT_TRUE(AcsOk("CA"));
  EXPECT_EQ(ConferencesReadSoFar(), ConferencesRead::kRecord);
  EXPECT_EQ(host.files.Calls(Op::kRead), 2);
}

}  // namespace
}  // namespace acs
