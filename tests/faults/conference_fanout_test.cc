// Conference entries that refer to the next ones many times over: each
// conference is evaluated once per user, so the run ends at once, with the
// answer a literal evaluation would give after 30^4 evaluations of E.
#include <gtest/gtest.h>

#include <string>

#include "bbsdata/layout.h"
#include "faults/fault_case.h"

namespace faults {
namespace {

TEST(ConferenceFanOutTest, FiveLevelsOfThirtyReferencesEach) {
  struct Case {
    const char* last_entry;  // what E says
    bool ranked;
  };
  for (const Case& c : {Case{"S10", true}, Case{"S99", false}}) {
    SCOPED_TRACE(c.last_entry);
    Workspace w;
    std::string record(bbsdata::kConferenceRecordSize, '\0');
    auto set_entry = [&record](char letter, const std::string& acs) {
      const std::size_t offset =
          bbsdata::kConferenceEntrySize * static_cast<std::size_t>(letter - '@');
      record[offset] = static_cast<char>(acs.size());
      record.replace(offset + 1, acs.size(), acs);
    };
    for (char letter = 'A'; letter < 'E'; ++letter) {
      std::string acs;
      for (int i = 0; i < 30; ++i) acs += std::string("C") + static_cast<char>(letter + 1);
      set_entry(letter, acs);
    }
    set_entry('E', c.last_entry);
    w.Write("BOARD/CONFRENC.DAT", record);
    w.Write("RUN.CFG", "CA\r\nBOARD\r\nTEMPLATES\\POST.TPL BULLETIN\\POST.TXT\r\n");
    w.TakeSnapshot();

    const RunResult result = w.Run({"RUN.CFG"});
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    const std::string bulletin = w.Read("BULLETIN/POST.TXT");
    EXPECT_EQ(bulletin.find("Anna Karenina") != std::string::npos, c.ranked) << bulletin;
    w.ExpectNothingLost();
  }
}

}  // namespace
}  // namespace faults
