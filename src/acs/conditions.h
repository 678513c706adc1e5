// The single-condition tests of the access-condition language.
//
// A condition text is compiled once into a Test, which then answers for any
// user by reading the record's bytes.
#pragma once

#include <cstdint>

#include "bbsdata/fields.h"
#include "text/short_string.h"

namespace acs {

// The kinds up to kValueL look at one byte of the record and answer by its
// range (Test::low, Test::span); the others are computed.
enum class TestKind : std::uint8_t {
  kTrue,         // no test, or an argument that always passes
  kFalse,        // an argument that never passes (a failed number read)
  kBit,          // E, F, R, JJ: the bit `mask` of byte `offset` is set
  kSex,          // G: Sex is `character`
  kLevelS,       // S: LevelS >= number
  kLevelD,       // D: LevelD >= number
  kValueK,       // K: ValueK == number
  kValueL,       // L: ValueL == number
  kValueT,       // T: ValueT >= number (signed 16-bit)
  kUserIndex,    // U: UserIndex == number (signed 16-bit, widened)
  kDaysAhead,    // X: TimeX in days minus today >= number (signed 16-bit)
  kMinuteOfDay,  // Y: minutes since midnight >= number
  kAge,          // A: age from BirthDate >= number
  kRatio,        // ZZ: StatP / StatC >= LevelRatio[LevelS] / 100
  kListVV,       // VV
  kConference,   // C: the conference of `character`, 0 when it names none
};

struct Test {
  TestKind kind = TestKind::kTrue;
  std::uint8_t character = 0;
  std::uint16_t offset = 0;
  // Up to kValueL: met when the byte at `offset`, masked, less low, modulo
  // 256, is at most span: one unsigned comparison for every such kind (mask
  // 0 with low 0 always passes, with low 1 never).
  std::uint8_t mask = 0;
  std::uint8_t low = 0;
  std::uint8_t span = 0;
  std::uint32_t number = 0;  // already reduced to the field's width
};

// The user a test looks at: the record and its 0-based index.
struct Subject {
  bbsdata::UserView user;
  std::int32_t index;
};

// The test that the condition's first character chooses (AcsTest's table),
// with its argument read.
Test CompileTest(const text::ShortString& condition);
// The test of `letter` (A, D, E, F, G, K, L, R, S, T, U, X, Y; or Z, J, V
// for ZZ, JJ, VV) over the condition's argument, whatever its first
// character.
Test CompileTestOf(std::uint8_t letter, const text::ShortString& condition);
// Answers every kind but kConference, which the evaluator answers.
bool RunTest(const Test& test, const Subject& subject);
// The kinds up to kValueL: by the range of their byte.
inline bool ByteValueMet(const Test& test, std::uint8_t value) {
  return static_cast<std::uint8_t>((value & test.mask) - test.low) <= test.span;
}
inline bool ByteTestMet(const Test& test, bbsdata::UserView user) {
  return ByteValueMet(test, user[test.offset]);
}

}  // namespace acs
