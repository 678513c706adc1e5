#include "acs/conditions.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "acs/calendar.h"
#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "platform/host.h"
#include "text/text.h"

namespace acs {
namespace {

using text::ShortString;

// The condition's argument: every character after the letter.
ShortString ArgumentOf(const ShortString& condition) {
  if (condition.size() < 2) return ShortString();
  return ShortString(condition.view().substr(1));
}

// Reads the number argument of a condition. The tokenizer hands over nothing
// but a run of digits, for which -1 can only mean a failed read (empty, or
// beyond 2147483647); that is taken as the failure here too.
bool ReadNumber(const ShortString& condition, std::uint32_t* bits) {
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

Test Constant(bool value) {
  Test test{value ? TestKind::kTrue : TestKind::kFalse};
  test.low = value ? 0 : 1;  // the byte masked to 0, less 1, is 255
  return test;
}

// The field test of the byte at `offset`: met for the values [low, high],
// for none when high is below low.
void ByteIn(std::size_t offset, std::uint32_t low, std::uint32_t high, Test* test) {
  const bool any = low <= high;
  test->offset = static_cast<std::uint16_t>(offset);
  test->mask = any ? 0xFF : 0;
  test->low = static_cast<std::uint8_t>(any ? low : 1);
  test->span = static_cast<std::uint8_t>(any ? high - low : 0);
}

// The bit `mask` of the byte at `offset` is set.
Test BitTest(std::size_t offset, std::uint8_t mask) {
  Test test{TestKind::kBit};
  test.offset = static_cast<std::uint16_t>(offset);
  test.mask = mask;
  test.low = mask;  // the byte masked by its one bit is the mask or 0
  return test;
}

// The test of FlagSet element 0-23.
Test FlagSetBit(int element) {
  return BitTest(bbsdata::user_offset::kFlagSet + element / 8,
                 static_cast<std::uint8_t>(1u << (element % 8)));
}

// The byte and range of a number test of one byte.
void SetRange(Test* test) {
  namespace uo = bbsdata::user_offset;
  const std::uint32_t n = test->number;
  switch (test->kind) {
    case TestKind::kLevelS:
      return ByteIn(uo::kLevelS, n, 0xFF, test);
    case TestKind::kLevelD:
      return ByteIn(uo::kLevelD, n, 0xFF, test);
    case TestKind::kValueK:
      return ByteIn(uo::kValueK, n, n <= 0xFF ? n : 0, test);
    case TestKind::kValueL:
      return ByteIn(uo::kValueL, n, n <= 0xFF ? n : 0, test);
    default:
      return;
  }
}

Test NumberTest(TestKind kind, const ShortString& condition,
                std::uint32_t (*reduce)(std::uint32_t)) {
  std::uint32_t bits = 0;
  if (!ReadNumber(condition, &bits)) return Constant(false);
  Test test{kind};
  test.number = reduce(bits);
  SetRange(&test);
  return test;
}

std::uint32_t AsUnsigned8(std::uint32_t bits) { return Unsigned8(bits); }
std::uint32_t AsUnsigned16(std::uint32_t bits) { return Unsigned16(bits); }
// Signed 16-bit, widened to 32 bits and kept as its bits.
std::uint32_t AsSigned16(std::uint32_t bits) {
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(Signed16(bits)));
}

// E and R: the FlagSet element of the argument, false for another one.
Test CompileFlag(char letter, const ShortString& condition) {
  std::uint8_t c = 0;
  if (!ArgumentCharacter(condition, &c)) return Constant(false);
  const int element = bbsdata::FlagElementOf(letter, static_cast<char>(c));
  return element < 0 ? Constant(false) : FlagSetBit(element);
}

Test CompileF(const ShortString& condition) {
  std::uint8_t c = 0;
  if (!ArgumentCharacter(condition, &c) || !bbsdata::InLetterFlagsRange(c)) return Constant(false);
  const bbsdata::RecordBit bit = bbsdata::LetterFlagBit(c);
  return BitTest(bit.offset, bit.mask);
}

Test CompileG(const ShortString& condition) {
  std::uint8_t c = 0;
  if (!ArgumentCharacter(condition, &c)) return Constant(false);
  Test test{TestKind::kSex};
  test.character = c == 'F' ? 'F' : 'M';
  ByteIn(bbsdata::user_offset::kSex, test.character, test.character, &test);
  return test;
}

Test CompileC(const ShortString& condition) {
  // The record holds entries for "@" to "Z" only; a C without a letter, or
  // with one outside that range, names no conference (character 0).
  Test test{TestKind::kConference};
  if (condition.size() >= 2 && condition[1] >= '@' && condition[1] <= 'Z') {
    test.character = condition[1];
  }
  return test;
}

// Age from BirthDate (MM/DD/YY) on today's date, in unsigned 16-bit
// arithmetic: a part that fails to read counts as 65535.
std::uint16_t Age(bbsdata::UserView user) {
  ShortString birth_date = bbsdata::BirthDate(user);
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
  return age;
}

bool DaysAhead(bbsdata::UserView user, std::int32_t minimum) {
  platform::Date today = platform::Time().Today();
  std::int32_t stored_day = bbsdata::TimeX(user) / 86400;  // toward zero
  std::int32_t today_day =
      DaysSince1970(static_cast<std::int16_t>(today.year), static_cast<std::int16_t>(today.month),
                    static_cast<std::int16_t>(today.day));
  return stored_day - today_day >= minimum;
}

bool RatioMet(bbsdata::UserView user) {
  std::int32_t required = bbsdata::LevelRatio(bbsdata::Board().SystemRecord, bbsdata::LevelS(user));
  std::int64_t posts = bbsdata::StatP(user);
  std::int64_t calls = bbsdata::StatC(user);
  // No calls: the quotient counts as 0, as the derived ratio RatioR does, so
  // only a required ratio of 0 or below is met.
  if (calls == 0) return required <= 0;
  // StatP / StatC >= required / 100, exactly, in integers.
  return 100 * posts >= static_cast<std::int64_t>(required) * calls;
}

bool ListVVMet(bbsdata::UserView user) {
  // The test covers the first CountV bytes of ListVV. Nothing on the board
  // says how many bytes count, so the count is 0 and every user passes; a
  // count, if one is ever wanted, is never more than the 25 bytes.
  constexpr std::uint16_t kCountV = 0;
  constexpr int kListLength = 25;
  for (int i = 1; i <= kCountV && i <= kListLength; ++i) {
    if (bbsdata::ListVV(user, i) == 0) return false;
  }
  return true;
}

}  // namespace

Test CompileTestOf(std::uint8_t letter, const ShortString& condition) {
  switch (letter) {
    case 'A': {
      // A failed read of the minimum gives -1, that is 65535, on purpose.
      Test test{TestKind::kAge};
      test.number =
          Unsigned16(static_cast<std::uint32_t>(text::StrToIntDef(ArgumentOf(condition))));
      return test;
    }
    case 'C':
      return CompileC(condition);
    case 'D':
      return NumberTest(TestKind::kLevelD, condition, AsUnsigned16);
    case 'E':
      return CompileFlag('E', condition);
    case 'F':
      return CompileF(condition);
    case 'G':
      return CompileG(condition);
    case 'K':
      return NumberTest(TestKind::kValueK, condition, AsUnsigned16);
    case 'L':
      return NumberTest(TestKind::kValueL, condition, AsUnsigned16);
    case 'R':
      return CompileFlag('R', condition);
    case 'S':
      return NumberTest(TestKind::kLevelS, condition, AsUnsigned8);
    case 'T':
      return NumberTest(TestKind::kValueT, condition, AsSigned16);
    case 'U':
      return NumberTest(TestKind::kUserIndex, condition, AsSigned16);
    case 'X':
      return NumberTest(TestKind::kDaysAhead, condition, AsSigned16);
    case 'Y':
      return NumberTest(TestKind::kMinuteOfDay, condition, AsUnsigned16);
    case 'Z':
      return Test{TestKind::kRatio};
    case 'J':
      return FlagSetBit(bbsdata::FlagElementOf('J', 'J'));
    case 'V':
      return Test{TestKind::kListVV};
    default:
      return Constant(true);
  }
}

Test CompileTest(const ShortString& condition) {
  if (condition.empty()) return Constant(true);
  switch (condition[0]) {
    case 'A':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G':
    case 'K':
    case 'L':
    case 'R':
    case 'S':
    case 'T':
    case 'U':
    case 'X':
    case 'Y':
      return CompileTestOf(condition[0], condition);
    default:
      break;
  }
  // The pairs are compared whole: ZZ5 or JX is no test.
  if (condition == std::string_view("ZZ")) return CompileTestOf('Z', condition);
  if (condition == std::string_view("JJ")) return CompileTestOf('J', condition);
  if (condition == std::string_view("VV")) return CompileTestOf('V', condition);
  return Constant(true);  // letters without a test
}

bool RunTest(const Test& test, const Subject& subject) {
  const bbsdata::UserView user = subject.user;
  if (test.kind <= TestKind::kValueL) return ByteTestMet(test, user);
  switch (test.kind) {
    case TestKind::kTrue:
    case TestKind::kFalse:
    case TestKind::kBit:
    case TestKind::kSex:
    case TestKind::kLevelS:
    case TestKind::kLevelD:
    case TestKind::kValueK:
    case TestKind::kValueL:
      break;  // answered by their range above
    case TestKind::kValueT:
      return bbsdata::ValueT(user) >= static_cast<std::int32_t>(test.number);
    case TestKind::kUserIndex:
      return subject.index == static_cast<std::int32_t>(test.number);
    case TestKind::kDaysAhead:
      return DaysAhead(user, static_cast<std::int32_t>(test.number));
    case TestKind::kMinuteOfDay: {
      platform::TimeOfDay now = platform::Time().Now();
      return static_cast<std::uint32_t>(60 * now.hour + now.minute) >= test.number;
    }
    case TestKind::kAge:
      return Age(user) >= test.number;
    case TestKind::kRatio:
      return RatioMet(user);
    case TestKind::kListVV:
      return ListVVMet(user);
    case TestKind::kConference:
      break;
  }
  return true;  // a conference is the evaluator's, never asked here
}

}  // namespace acs
