// Compiling an AcsString: normalised, the "^" and "%" markers decided, cut
// into tokens, each token's operator and test fixed, groups inside. The
// evaluation (acs.h) and the conference file (conference_file.h) both build
// on it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "acs/conditions.h"
#include "text/short_string.h"

namespace acs {

// One token: an operator and what it combines into the value, a test or
// a group (whose tokens follow it directly).
struct CompiledToken {
  std::uint8_t op = '&';     // '&', '|' or '!'
  bool has_operand = false;  // an operator alone (the text ended in one) changes nothing
  bool is_group = false;
  std::uint16_t group_size = 0;  // a group: the number of its tokens that follow
  // A test: the test the evaluation goes on to when it passes or fails,
  // across the ends of groups, or the answer (kAnswerFalse, kAnswerTrue).
  // A token the value so far skips changes nothing, so it is never visited.
  std::uint16_t on_pass = 0;
  std::uint16_t on_fail = 0;
  Test test;
};

struct CompiledAcs {
  enum class Marker : std::uint8_t { kNone, kTrue, kFalse };
  // Each token takes at least one character of a text of at most 255, and a
  // group's inside is part of the same text.
  static constexpr std::size_t kMaxTokens = 512;
  // The ends of the evaluation, past every token.
  static constexpr std::uint16_t kAnswerFalse = kMaxTokens;
  static constexpr std::uint16_t kAnswerTrue = kMaxTokens + 1;
  Marker marker = Marker::kNone;
  // Whether it holds no C: its tests alone answer it.
  bool flat = true;
  // A condition of at most kTableTests tests, each of one byte, is answered
  // by all of them at once, and no branch depends on the user (the
  // conference run at 65,535 users 9.46 -> 9.21 ms, paired): bit k of the
  // answer's index is the result of its k-th test, and the tests of one
  // byte are looked up together, table_bits[j][value] being their bits for
  // the byte at table_offsets[j] (the pass alone 10.1 -> 8.95 million
  // instructions, the conference run 15.5 -> 11.7, against testing each in
  // turn). table_tests is 0 for any other. Rows from table_bytes on are
  // never read, so they are left unset; but the second, read for any
  // table (AnswerTable), is empty when unused.
  static constexpr std::size_t kTableTests = 6;
  std::uint8_t table_tests = 0;
  std::uint8_t table_bytes = 0;
  std::array<std::uint16_t, kTableTests> table_offsets{};
  std::uint64_t table = 0;
  std::array<std::array<std::uint8_t, 256>, kTableTests> table_bits;
  std::uint16_t count = 0;
  // The first test the evaluation visits, or the answer.
  std::uint16_t entry = kAnswerTrue;
  std::array<CompiledToken, kMaxTokens> tokens;
};

// The answer table of a condition (table_tests != 0) copied out of it, so
// that a loop over many users keeps it at hand instead of loading it from
// the condition for each (the pass alone 8.07 -> 7.64 million instructions).
struct AnswerTable {
  std::uint64_t table = 0;
  std::uint8_t bytes = 0;
  std::array<std::uint16_t, CompiledAcs::kTableTests> offsets{};
  const std::array<std::array<std::uint8_t, 256>, CompiledAcs::kTableTests>* rows = nullptr;

  explicit AnswerTable(const CompiledAcs& compiled)
      : table(compiled.table),
        bytes(compiled.table_bytes),
        offsets(compiled.table_offsets),
        rows(&compiled.table_bits) {}
  // The first two rows are looked up whatever the count (an unused one
  // answers 0 for any value): as a loop over the rows, its control cost as
  // much as the lookups (the pass alone 8.95 -> 8.07 million instructions).
  bool Answer(bbsdata::UserView user) const {
    const auto bits_of = [&](std::size_t j) -> std::uint32_t {
      return (*rows)[j][user[offsets[j]]];
    };
    std::uint32_t results = bits_of(0) | bits_of(1);
    for (std::size_t j = 2; j < bytes; ++j) results |= bits_of(j);
    return (table >> results & 1) != 0;
  }
};

// The characters that join conditions: and, or, and not.
constexpr bool IsOperator(std::uint8_t c) { return c == '&' || c == '|' || c == '!'; }

// The text a condition is compiled from: upper case, no spaces.
text::ShortString NormaliseAcs(const text::ShortString& s);
// Compiles an AcsString as AcsOk takes it.
void CompileAcs(const text::ShortString& s, CompiledAcs* compiled);
// Decides flat and the answer table from the tokens and their links.
void DecideShortcuts(CompiledAcs* compiled);
// The conferences ("@" is bit 0) that its C conditions name, whether or
// not an evaluation would reach them.
std::uint32_t ConferencesNamedBy(const CompiledAcs& compiled);

// Cuts the first token off s (normalised, non-empty) into *token.
void NextAcsToken(text::ShortString* s, text::ShortString* token);

}  // namespace acs
