// The inclusion condition explained: cut into tokens exactly as the
// evaluation cuts it, one token a line with its meaning in words, and a
// warning for each trap (a letter with no test, an operator where a
// condition belongs, words such as AND, OR, NOT).
#pragma once

#include <functional>
#include <optional>

#include "driver/report.h"
#include "text/short_string.h"

namespace driver {

// The EntryAcs of a conference letter ("@" to "Z"), or nullopt when the
// board has no CONFRENC.DAT.
using ConferenceLookup = std::function<std::optional<text::ShortString>(char letter)>;

void ReportCondition(const text::ShortString& condition, const ConferenceLookup& conference,
                     Report* report);

// The meaning of one condition text (letter and argument, normalised) and,
// when it is a trap, the warning; both without colour codes.
struct ConditionMeaning {
  std::string meaning;
  std::string warning;  // empty when there is nothing to warn about
};
ConditionMeaning MeaningOf(std::string_view condition, const ConferenceLookup& conference);

}  // namespace driver
