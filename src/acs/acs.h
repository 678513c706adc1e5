// The access-condition language: AcsStrings evaluated for a user.
//
// A condition text is compiled once (normalised, the "^" and "%" markers
// decided, cut into tokens, each token's operator and test fixed, groups
// inside), and the compiled value then answers for any number of users.
// AcsOk is the two steps in one, for CurrentUser.
#pragma once

#include <array>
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
  Test test;
};

struct CompiledAcs {
  enum class Marker : std::uint8_t { kNone, kTrue, kFalse };
  // Each token takes at least one character of a text of at most 255, and a
  // group's inside is part of the same text.
  static constexpr std::size_t kMaxTokens = 512;
  Marker marker = Marker::kNone;
  std::uint16_t count = 0;
  std::array<CompiledToken, kMaxTokens> tokens;
};

// The text a condition is compiled from: upper case, no spaces.
text::ShortString NormaliseAcs(const text::ShortString& s);
// Compiles an AcsString as AcsOk takes it.
void CompileAcs(const text::ShortString& s, CompiledAcs* compiled);
// The conferences ("@" is bit 0) that its C conditions name, whether or
// not an evaluation would reach them.
std::uint32_t ConferencesNamedBy(const CompiledAcs& compiled);
// The answer of a compiled AcsString for one user. Conference conditions
// read the run's CONFRENC.DAT (conference_file.h); every C answers as if
// evaluated afresh, a conference already in progress being false. Within
// one evaluation an answer is kept with the in-progress conferences its
// entry can reach, so a board without cycles costs time linear in the size
// of its file. A keyboard break is looked for at each conference.
bool EvaluateAcs(const CompiledAcs& compiled, const Subject& subject);

// Normalises s (upper case, no spaces), honours the "^" (true) and "%"
// (false) markers, then combines its tokens strictly left to right, for
// CurrentUser.
bool AcsOk(const text::ShortString& s);

// Cuts the first token off s (normalised, non-empty) into *token.
void NextAcsToken(text::ShortString* s, text::ShortString* token);

}  // namespace acs
