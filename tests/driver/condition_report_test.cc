/*
 * Checks the wording that MeaningOf gives a compiled condition, and that wording which promises an
 * outcome agrees with what the evaluator answers. Each text goes through MeaningOfText together
 * with a Conferences value, which says how the read of the conference file ended and how to look
 * up a letter's condition. Tests build that value by hand or take it from the run's own record
 * through ConferencesOfRun. That record and the evaluator rely on run state outside the test, so
 * the tests that use a fake host call FreshRunState at both ends.
 */
#include "driver/condition_report.h"

#include <gtest/gtest.h>

#include <string>

#include "acs/acs.h"
#include "acs/conditions.h"
#include "acs/conference_file.h"
#include "bbsdata/fields.h"
#include "fakes/fake_host.h"
#include "support/run_state.h"

namespace driver {
namespace {

// There is no lookup to call here, so the wording has to be chosen from the read state alone.
const Conferences kNoConferenceFile{acs::ConferencesRead::kNoFile, nullptr};

// The meaning of a condition text, compiled as the evaluation compiles it.
ConditionMeaning MeaningOfText(std::string_view condition, const Conferences& conferences) {
  // The condition is passed twice, as typed and compiled, because a meaning can quote both: "S300
  // acts as S44".
  return MeaningOf(condition, acs::CompileTest(text::ShortString(condition)), conferences);
}

// The board's conference entries, read as a run reads them.
Conferences ConferencesOfRun() {
  const bbsdata::ConferenceRecordBytes* record = acs::ConferenceRecordOfRun();
  // A null record is reported as a missing file, which makes conference conditions true.
  if (record == nullptr) return kNoConferenceFile;
  // The lambda keeps only the pointer, so the record must stay in place for as long as the
  // returned value is used.
  return {acs::ConferencesRead::kRecord, [record](char letter) {
            return bbsdata::EntryAcs(*record, static_cast<std::uint8_t>(letter));
          }};
}

// Words that promise an answer must be the evaluator's answer for every
// user: a user of all zero bytes and one of all FFh, as records 0 and 5.
void ExpectWordsAgreeWithTheEvaluator(const char* condition, const std::string& meaning) {
  // Finds out from the text whether it promises an answer. A wording such as "age at least 18
  // years" promises nothing and is not checked further.
  const bool never = meaning.find("never met") != std::string::npos;
  const bool always = meaning.find("so true") != std::string::npos ||
                      meaning.find("always true") != std::string::npos ||
                      meaning.find("counts as true") != std::string::npos;
  if (!never && !always) return;
  // A conference is the evaluator's to answer; every other test answers
  // alone, as the evaluator runs it.
  acs::CompiledAcs compiled;
  // Compiled in both forms, since a conference needs the full evaluation while another test can be
  // run by itself.
  acs::CompileAcs(condition, &compiled);
  const acs::Test test = acs::CompileTest(condition);
  bbsdata::UserRecordBytes zeros{};
  bbsdata::UserRecordBytes ones;
  ones.fill(0xFF);
  // An outcome that does not depend on the user has to be the same for these two opposite records.
  for (const acs::Subject& subject : {acs::Subject{zeros, 0}, acs::Subject{ones, 5}}) {
    const bool answer =
        condition[0] == 'C' ? acs::EvaluateAcs(compiled, subject) : acs::RunTest(test, subject);
    // One comparison serves both promises: this point is reached only with one of them set, so
    // when "always" is false the wording said "never met".
    EXPECT_EQ(answer, always) << condition << ": " << meaning;
  }
}

TEST(ConditionMeaningTest, EveryLetter) {
  struct Case {
    const char* condition;
    const char* meaning;
    // Tells only whether a warning is expected; its text is checked in the next test.
    bool warns;
  } cases[] = {
      {"S20", "security level at least 20", false},
      {"S300", "security level at least 44 (S300 acts as S44)", true},
      {"S", "S without a number is never met", true},
      {"A18", "age at least 18 years", false},
      {"A", "age at least 65535 years: A without a number is never met", true},
      {"D70000", "D level at least 4464 (D70000 acts as D4464)", false},
      {"K3", "K value exactly 3", false},
      {"L0", "L value exactly 0", false},
      {"T40000", "T value at least -25536 (T40000 acts as T-25536)", false},
      {"U0", "the user in record 0 of USERS.DAT (0 is the first)", false},
      {"X10", "X date at least 10 days after today", false},
      {"Y1200", "time of day at least 20:00", false},
      {"Y1440", "time of day at least 1440 minutes after midnight", true},
      {"EA", "E flag A set", false},
      {"EB", "no E flag B: never met", true},
      {"FL", "letter flag L set", false},
      {"F1", "no letter flag 1: never met", true},
      {"GF", "sex is F (female)", false},
      {"GM", "sex is M (male)", false},
      {"GX", "sex is M (male)", true},
      {"G", "G without a letter is never met", true},
      {"R*", "R flag * set", false},
      {"RZ", "no R flag Z: never met", true},
      {"CA", "conference A: no CONFRENC.DAT, so true", false},
      {"C1", "no conference 1 (only @ and A to Z): no CONFRENC.DAT, so true", true},
      {"C", "a conference condition without its letter: no CONFRENC.DAT, so true", true},
      {"ZZ", "posts per call at least the ratio that the user's security level requires", false},
      {"JJ", "flag JJ set", false},
      {"VV", "always true (no V count is kept)", false},
      {"JX", "no such test, counts as true", true},
      {"B10", "no such test, counts as true", true},
      {"!", "no such test, counts as true", true},
      {"(S20", "no such test, counts as true", true},
  };
  fakes::FakeHost host;  // no CONFRENC.DAT on its disk
  testsupport::FreshRunState();
  for (const Case& c : cases) {
    const ConditionMeaning m = MeaningOfText(c.condition, kNoConferenceFile);
    EXPECT_EQ(m.meaning, c.meaning) << c.condition;
    EXPECT_EQ(!m.warning.empty(), c.warns) << c.condition << ": " << m.warning;
    // The evaluator looks for the file on the fake host's disk by itself. That disk has none,
    // which matches the kNoConferenceFile given to the wording.
    ExpectWordsAgreeWithTheEvaluator(c.condition, m.meaning);
  }
  testsupport::FreshRunState();
}

// The hints list the arguments of the flag table, in its order.
TEST(ConditionMeaningTest, AFlagThatIsNoneNamesTheFlagsThereAre) {
  fakes::FakeHost host;
  testsupport::FreshRunState();
  EXPECT_EQ(MeaningOfText("EB", kNoConferenceFile).warning, "E takes A, V or N");
  EXPECT_EQ(MeaningOfText("RZ", kNoConferenceFile).warning,
            "R takes one of L C V U A * P E K M 1 2 3 4");
  testsupport::FreshRunState();
}

TEST(ConditionMeaningTest, WithAConferenceFileAConditionWithoutALetterIsNeverMet) {
  fakes::FakeHost host;
  testsupport::FreshRunState();
  // Entries begin with a length byte, so a record of zeros has an empty condition for every
  // conference.
  std::string record(bbsdata::kConferenceRecordSize, '\0');
  // Entry 0 belongs to @, so A is entry 1. The length is a literal of its own because "\x02FL"
  // would take the F as another hex digit. Three bytes replace three, which keeps the record at
  // its full size.
  record.replace(bbsdata::kConferenceEntrySize * 1, 3,
                 "\x02"
                 "FL");  // conference A: FL
  host.files.AddFile("/home/sysop/CONFRENC.DAT", record);
  struct Case {
    const char* condition;
    const char* meaning;
  } cases[] = {
      {"C", "a conference condition without its letter is never met"},
      {"C1", "no conference 1 (only @ and A to Z): never met"},
      {"CB", "conference B has no condition in CONFRENC.DAT, so true"},
      {"CA", "the condition of conference A in CONFRENC.DAT: \"FL\""},
  };
  for (const Case& c : cases) {
    // The same file now serves both sides: the wording through ConferencesOfRun and the evaluator
    // through its own lookup. With a record present, C and C1 are never met, whereas without a
    // file they count as true.
    const ConditionMeaning m = MeaningOfText(c.condition, ConferencesOfRun());
    EXPECT_EQ(m.meaning, c.meaning) << c.condition;
    // For CA this returns early, as quoting "FL" promises no answer.
    ExpectWordsAgreeWithTheEvaluator(c.condition, m.meaning);
  }
  testsupport::FreshRunState();
}

TEST(ConditionMeaningTest, AConferenceShowsItsOwnCondition) {
  // The lookup is a plain function here, so no disk or run state is involved. Both branches build
  // a ShortString to give the conditional a single type.
  const Conferences entry{acs::ConferencesRead::kRecord, [](char letter) {
                            return letter == 'A' ? text::ShortString("!FL") : text::ShortString("");
                          }};
  EXPECT_EQ(MeaningOfText("CA", entry).meaning,
            "the condition of conference A in CONFRENC.DAT: \"!FL\"");
  // An empty entry is worded as no condition, not quoted as an empty text.
  EXPECT_EQ(MeaningOfText("CB", entry).meaning,
            "conference B has no condition in CONFRENC.DAT, so true");
  // A run that never came to a conference condition never read the file.
  EXPECT_EQ(MeaningOfText("CA", Conferences{}).meaning,
            "the condition of conference A in CONFRENC.DAT (the run never comes to it, so never "
            "reads the file)");
  // One whose read of the file stopped the run says so.
  const Conferences failed{acs::ConferencesRead::kFailed, nullptr};
  EXPECT_EQ(MeaningOfText("CA", failed).meaning,
            "the condition of conference A in CONFRENC.DAT (the run stops reading the file)");
  EXPECT_EQ(MeaningOfText("C", failed).meaning,
            "a conference condition without its letter: the run stops reading CONFRENC.DAT");
}

}  // namespace
}  // namespace driver
