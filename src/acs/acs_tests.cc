#include "acs/acs_tests.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bbsdata/fields.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "platform/host.h"
#include "text/text.h"

namespace acs {
namespace {

using text::ShortString;

// FlagSet elements that the tests read.
constexpr int kFlagJJ = 14;

// The condition's argument: every character after the letter.
ShortString ArgumentOf(const ShortString& condition) {
  if (condition.size() < 2) return ShortString();
  return ShortString(condition.view().substr(1));
}

// Reads the number argument of a condition. The tokenizer hands over nothing
// but a run of digits, for which -1 can only mean a failed read (empty, or
// beyond 2147483647); that is taken as the failure here too.
bool ReadNumber(const ShortString& condition, std::uint32_t* bits) {
  // The usual argument, one to nine digits, is read in place: the value
  // StrToIntDef gives it, without copying the text twice for every user of
  // the statistics pass. Anything else goes to StrToIntDef itself.
  const std::string_view digits = condition.view().substr(condition.empty() ? 0 : 1);
  if (!digits.empty() && digits.size() <= 9) {
    std::uint32_t value = 0;
    std::size_t i = 0;
    while (i < digits.size() && digits[i] >= '0' && digits[i] <= '9') {
      value = value * 10 + static_cast<std::uint32_t>(digits[i] - '0');
      ++i;
    }
    if (i == digits.size()) {
      *bits = value;
      return true;
    }
  }
  std::int32_t value = text::StrToIntDef(ArgumentOf(condition));
  if (value == -1) return false;
  *bits = static_cast<std::uint32_t>(value);
  return true;
}

// The reductions of a number argument to the width of the field it is
// compared with: plain modular conversions, no range test.
std::uint16_t Unsigned16(std::uint32_t bits) { return static_cast<std::uint16_t>(bits); }
std::int16_t Signed16(std::uint32_t bits) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
}
std::uint8_t Unsigned8(std::uint32_t bits) { return static_cast<std::uint8_t>(bits); }

// The argument character of a one-character condition, if the text has one.
// A letter that ended the text being evaluated has none; such a condition is
// incomplete and E, F, G and R all yield false for it.
bool ArgumentCharacter(const ShortString& condition, std::uint8_t* c) {
  if (condition.size() < 2) return false;
  *c = condition[1];
  return true;
}

// Characters 'first' to 'first + count - 1' (1-based) of s; positions beyond
// its length contribute nothing.
ShortString Copy(const ShortString& s, std::size_t first, std::size_t count) {
  if (first > s.size()) return ShortString();
  return ShortString(s.view().substr(first - 1, count));
}

}  // namespace

bool AcsTestA(const ShortString& condition) {
  // A failed read of the minimum gives -1, that is 65535, on purpose.
  std::uint16_t minimum =
      Unsigned16(static_cast<std::uint32_t>(text::StrToIntDef(ArgumentOf(condition))));

  ShortString birth_date = bbsdata::BirthDate(bbsdata::CurrentUser);
  auto part = [](const ShortString& digits) {
    return Unsigned16(static_cast<std::uint32_t>(text::StrToIntDef(digits)));
  };
  std::uint16_t birth_month = part(Copy(birth_date, 1, 2));
  std::uint16_t birth_day = part(Copy(birth_date, 4, 2));
  std::uint16_t birth_year = part(ShortString("19") + Copy(birth_date, 7, 2));

  platform::Date today = platform::Time().Today();
  std::uint16_t year = Unsigned16(static_cast<std::uint32_t>(today.year));
  std::uint16_t month = Unsigned16(static_cast<std::uint32_t>(today.month));
  std::uint16_t day = Unsigned16(static_cast<std::uint32_t>(today.day));

  std::uint16_t age = static_cast<std::uint16_t>(year - birth_year);
  if (month < birth_month || (month == birth_month && day < birth_day)) {
    age = static_cast<std::uint16_t>(age - 1);
  }
  return age >= minimum;
}

bool AcsTestD(const ShortString& condition) {
  std::uint32_t n = 0;
  if (!ReadNumber(condition, &n)) return false;
  return bbsdata::LevelD(bbsdata::CurrentUser) >= Unsigned16(n);
}

bool AcsTestE(const ShortString& condition) {
  std::uint8_t c = 0;
  if (!ArgumentCharacter(condition, &c)) return false;
  switch (c) {
    case 'A':
      return bbsdata::FlagSetBit(bbsdata::CurrentUser, 15);
    case 'V':
      return bbsdata::FlagSetBit(bbsdata::CurrentUser, 12);
    case 'N':
      return bbsdata::FlagSetBit(bbsdata::CurrentUser, 10);
    default:
      return false;
  }
}

bool AcsTestF(const ShortString& condition) {
  std::uint8_t c = 0;
  if (!ArgumentCharacter(condition, &c)) return false;
  if (c < 64 || c > 95) return false;
  return bbsdata::LetterFlag(bbsdata::CurrentUser, c);
}

bool AcsTestG(const ShortString& condition) {
  std::uint8_t c = 0;
  if (!ArgumentCharacter(condition, &c)) return false;
  std::uint8_t sex = bbsdata::Sex(bbsdata::CurrentUser);
  return c == 'F' ? sex == 'F' : sex == 'M';
}

bool AcsTestK(const ShortString& condition) {
  std::uint32_t n = 0;
  if (!ReadNumber(condition, &n)) return false;
  return bbsdata::ValueK(bbsdata::CurrentUser) == Unsigned16(n);
}

bool AcsTestL(const ShortString& condition) {
  std::uint32_t n = 0;
  if (!ReadNumber(condition, &n)) return false;
  return bbsdata::ValueL(bbsdata::CurrentUser) == Unsigned16(n);
}

bool AcsTestR(const ShortString& condition) {
  struct RestrictionBit {
    std::uint8_t character;
    int element;
  };
  static constexpr RestrictionBit kBits[] = {
      {'L', 0}, {'C', 1}, {'V', 2}, {'U', 3},  {'A', 4},  {'*', 5},  {'P', 6},
      {'E', 7}, {'K', 8}, {'M', 9}, {'1', 20}, {'2', 21}, {'3', 22}, {'4', 23},
  };
  std::uint8_t c = 0;
  if (!ArgumentCharacter(condition, &c)) return false;
  for (const RestrictionBit& bit : kBits) {
    if (bit.character == c) return bbsdata::FlagSetBit(bbsdata::CurrentUser, bit.element);
  }
  return false;
}

bool AcsTestS(const ShortString& condition) {
  std::uint32_t n = 0;
  if (!ReadNumber(condition, &n)) return false;
  return bbsdata::LevelS(bbsdata::CurrentUser) >= Unsigned8(n);
}

bool AcsTestT(const ShortString& condition) {
  std::uint32_t n = 0;
  if (!ReadNumber(condition, &n)) return false;
  return bbsdata::ValueT(bbsdata::CurrentUser) >= Signed16(n);
}

bool AcsTestU(const ShortString& condition) {
  std::uint32_t n = 0;
  if (!ReadNumber(condition, &n)) return false;
  return bbsdata::UserIndex == static_cast<std::int32_t>(Signed16(n));
}

bool AcsTestX(const ShortString& condition) {
  std::uint32_t n = 0;
  if (!ReadNumber(condition, &n)) return false;
  platform::Date today = platform::Time().Today();
  std::int32_t stored_day = bbsdata::TimeX(bbsdata::CurrentUser) / 86400;  // toward zero
  std::int32_t today_day =
      DaysSince1970(static_cast<std::int16_t>(today.year), static_cast<std::int16_t>(today.month),
                    static_cast<std::int16_t>(today.day));
  return stored_day - today_day >= static_cast<std::int32_t>(Signed16(n));
}

bool AcsTestY(const ShortString& condition) {
  std::uint32_t n = 0;
  if (!ReadNumber(condition, &n)) return false;
  platform::TimeOfDay now = platform::Time().Now();
  return 60 * now.hour + now.minute >= Unsigned16(n);
}

bool AcsTestZZ(const ShortString&) {
  std::int32_t required =
      bbsdata::LevelRatio(bbsdata::SystemRecord, bbsdata::LevelS(bbsdata::CurrentUser));
  std::int64_t posts = bbsdata::StatP(bbsdata::CurrentUser);
  std::int64_t calls = bbsdata::StatC(bbsdata::CurrentUser);
  // No calls: the quotient counts as 0, as the derived ratio RatioR does, so
  // only a required ratio of 0 or below is met.
  if (calls == 0) return required <= 0;
  // StatP / StatC >= required / 100, exactly, in integers.
  return 100 * posts >= static_cast<std::int64_t>(required) * calls;
}

bool AcsTestJJ(const ShortString&) { return bbsdata::FlagSetBit(bbsdata::CurrentUser, kFlagJJ); }

bool AcsTestVV(const ShortString&) {
  // The test covers the first CountV bytes of ListVV. Nothing on the board
  // says how many bytes count, so the count is 0 and every user passes; a
  // count, if one is ever wanted, is never more than the 25 bytes.
  constexpr std::uint16_t kCountV = 0;
  constexpr int kListLength = 25;
  for (int i = 1; i <= kCountV && i <= kListLength; ++i) {
    if (bbsdata::ListVV(bbsdata::CurrentUser, i) == 0) return false;
  }
  return true;
}

}  // namespace acs
