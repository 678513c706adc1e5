// The inclusion condition explained from its compiled form: each token the
// evaluation combines, one a line with its meaning in words, and a warning
// for each trap (a letter with no test, an operator where a condition
// belongs, words such as AND, OR, NOT).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "acs/conditions.h"
#include "acs/conference_file.h"
#include "driver/report.h"
#include "text/short_string.h"

namespace driver {

// What the run learnt of CONFRENC.DAT: nothing while no conference
// condition came to be evaluated, that there is none, or its entries.
struct Conferences {
  acs::ConferencesRead read = acs::ConferencesRead::kNotAsked;
  std::function<text::ShortString(char letter)> entry;  // the EntryAcs, with kRecord
};

void ReportCondition(const text::ShortString& condition, const Conferences& conferences,
                     Report* report);

// The meaning of one compiled test (written as `condition`, letter and
// argument, normalised) and, when it is a trap, the warning; both without
// colour codes.
struct ConditionMeaning {
  std::string meaning;
  std::string warning;  // empty when there is nothing to warn about
};
ConditionMeaning MeaningOf(std::string_view condition, const acs::Test& test,
                           const Conferences& conferences);
}  // namespace driver
