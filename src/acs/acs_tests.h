// The single-condition tests of the access-condition language, and the
// calendar operations the X test needs.
#pragma once

#include <cstdint>

#include "text/short_string.h"

namespace acs {

// The user is not a parameter of these tests, so whatever a result needs beyond the condition's
// text has to come from state set before the call.
bool AcsTestA(const text::ShortString& condition);
bool AcsTestD(const text::ShortString& condition);
bool AcsTestE(const text::ShortString& condition);
bool AcsTestF(const text::ShortString& condition);
bool AcsTestG(const text::ShortString& condition);
bool AcsTestK(const text::ShortString& condition);
bool AcsTestL(const text::ShortString& condition);
bool AcsTestR(const text::ShortString& condition);
bool AcsTestS(const text::ShortString& condition);
bool AcsTestT(const text::ShortString& condition);
bool AcsTestU(const text::ShortString& condition);
bool AcsTestX(const text::ShortString& condition);
bool AcsTestY(const text::ShortString& condition);
bool AcsTestZZ(const text::ShortString& condition);
bool AcsTestJJ(const text::ShortString& condition);
bool AcsTestVV(const text::ShortString& condition);

// This and the next function are declared again in acs/calendar.h and defined in calendar.cc, so a
// changed signature has to change in all three.
bool IsLeapYear(std::int16_t year);
std::int32_t DaysSince1970(std::int16_t year, std::int16_t month, std::int16_t day);

}  // namespace acs
