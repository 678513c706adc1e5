#include "acs/compile.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/text.h"

namespace acs {
namespace {

using text::ShortString;

// Letters whose argument is exactly the one character after them.
bool TakesOneCharacter(std::uint8_t letter) {
  return std::string_view("CEFGJMORVZ").find(static_cast<char>(letter)) != std::string_view::npos;
}

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Whether the token's operator takes its operand in, given the value so far.
bool RunsOn(const CompiledToken& token, bool value) {
  return token.has_operand && (token.op == '|' ? !value : value);
}

bool Contains(const ShortString& s, char c) { return s.view().find(c) != std::string_view::npos; }

// Sets on_pass and on_fail of the tests of the level [begin, end), which
// leaves by exit[value] when it ends, walking it backwards with the node that
// each value so far goes on to; returns the level's first node (value true).
// A group's inside leaves by its token's own successors, so the evaluation
// is one walk over tests, with no recursion into groups.
std::uint16_t LinkBranches(std::size_t begin, std::size_t end, std::array<std::uint16_t, 2> exit,
                           CompiledAcs* compiled) {
  std::array<std::uint16_t, CompiledAcs::kMaxTokens> level;
  std::size_t size = 0;
  for (std::size_t i = begin; i < end; i += 1 + compiled->tokens[i].group_size) {
    level[size++] = static_cast<std::uint16_t>(i);
  }
  std::array<std::uint16_t, 2> next = exit;  // by the value so far
  while (size > 0) {
    const std::uint16_t i = level[--size];
    CompiledToken& token = compiled->tokens[i];
    // The value a token leaves is its operand, negated by "!".
    const bool negated = token.op == '!';
    const std::uint16_t if_pass = next[!negated];
    const std::uint16_t if_fail = next[negated];
    std::uint16_t node = i;
    if (token.is_group) {
      node = LinkBranches(i + 1, i + 1 + token.group_size, {if_fail, if_pass}, compiled);
    } else {
      token.on_pass = if_pass;
      token.on_fail = if_fail;
    }
    if (RunsOn(token, false)) next[0] = node;
    if (RunsOn(token, true)) next[1] = node;
  }
  return next[1];
}

// Appends the tokens of w (normalised) to *compiled. With groups_allowed
// false (inside a group) a "(" is an ordinary condition character.
void CompileTokens(ShortString w, bool groups_allowed, CompiledAcs* compiled) {
  ShortString token;
  while (!w.empty()) {
    NextAcsToken(&w, &token);
    CompiledToken& out = compiled->tokens[compiled->count++];
    out = CompiledToken{};
    out.op = token[0];
    if (token.size() < 2) continue;  // an operator alone
    out.has_operand = true;
    if (groups_allowed && token[1] == '(') {
      // The inside: operator and "(" in front, the closing ")" (or, when
      // the group was never closed, the text's last character) behind.
      out.is_group = true;
      const std::size_t group = compiled->count - 1;
      if (token.size() > 3) {
        CompileTokens(ShortString(token.view().substr(2, token.size() - 3)), false, compiled);
      }
      compiled->tokens[group].group_size = static_cast<std::uint16_t>(compiled->count - group - 1);
    } else {
      out.test = CompileTest(ShortString(token.view().substr(1)));
    }
  }
}

}  // namespace

ShortString NormaliseAcs(const ShortString& s) { return text::RemoveChar(text::UpperCase(s), ' '); }

void CompileAcs(const ShortString& s, CompiledAcs* compiled) {
  compiled->marker = CompiledAcs::Marker::kNone;
  compiled->count = 0;
  const ShortString w = NormaliseAcs(s);
  // "^" is looked for first: "%^" is true.
  if (Contains(w, '^')) {
    compiled->marker = CompiledAcs::Marker::kTrue;
  } else if (Contains(w, '%')) {
    compiled->marker = CompiledAcs::Marker::kFalse;
  } else {
    CompileTokens(w, /*groups_allowed=*/true, compiled);
  }
  compiled->entry = LinkBranches(0, compiled->count,
                                 {CompiledAcs::kAnswerFalse, CompiledAcs::kAnswerTrue}, compiled);
  DecideShortcuts(compiled);
}

void DecideShortcuts(CompiledAcs* compiled) {
  compiled->flat = true;
  compiled->table_tests = 0;
  compiled->table_bytes = 0;
  compiled->table = 0;
  // The tests the walk can visit, marked until nothing more is: the links of
  // a compiled text lead to later tokens, but those of an inlined copy
  // (InlineConferences) may lead back. A bit a token keeps the stack small.
  std::bitset<CompiledAcs::kMaxTokens> reached;
  if (compiled->entry < CompiledAcs::kMaxTokens) reached.set(compiled->entry);
  for (bool more = true; more;) {
    more = false;
    for (std::size_t i = 0; i < compiled->count; ++i) {
      if (!reached[i]) continue;
      for (std::uint16_t next : {compiled->tokens[i].on_pass, compiled->tokens[i].on_fail}) {
        if (next < CompiledAcs::kMaxTokens && !reached[next]) {
          reached.set(next);
          more = more || next < i;  // behind this token: another round
        }
      }
    }
  }
  std::array<std::uint16_t, CompiledAcs::kTableTests> table_tokens{};
  std::size_t tests = 0;
  bool tabled = compiled->marker == CompiledAcs::Marker::kNone;
  for (std::size_t i = 0; i < compiled->count; ++i) {
    if (!reached[i]) continue;
    const CompiledToken& token = compiled->tokens[i];
    if (token.test.kind == TestKind::kConference) compiled->flat = false;
    if (token.test.kind > TestKind::kValueL || tests == CompiledAcs::kTableTests) tabled = false;
    if (tabled) table_tokens[tests++] = static_cast<std::uint16_t>(i);
  }
  if (!tabled || tests == 0) return;
  // The walk under every combination of the tests' results.
  for (std::uint32_t results = 0; results < (1u << tests); ++results) {
    std::size_t i = compiled->entry;
    while (i < CompiledAcs::kMaxTokens) {
      const std::size_t k = static_cast<std::size_t>(
          std::find(table_tokens.begin(), table_tokens.begin() + tests, i) - table_tokens.begin());
      const CompiledToken& token = compiled->tokens[i];
      i = (results >> k & 1) != 0 ? token.on_pass : token.on_fail;
    }
    if (i == CompiledAcs::kAnswerTrue) compiled->table |= std::uint64_t{1} << results;
  }
  // Each byte's row: the bits of its tests that each of its values meets.
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < tests; ++k) {
    const Test& test = compiled->tokens[table_tokens[k]].test;
    const auto* row = std::find(compiled->table_offsets.begin(),
                                compiled->table_offsets.begin() + bytes, test.offset);
    const std::size_t j = static_cast<std::size_t>(row - compiled->table_offsets.begin());
    if (j == bytes) {
      compiled->table_offsets[bytes++] = test.offset;
      compiled->table_bits[j].fill(0);
    }
    for (std::size_t value = 0; value < 256; ++value) {
      if (ByteValueMet(test, static_cast<std::uint8_t>(value))) {
        compiled->table_bits[j][value] |= static_cast<std::uint8_t>(1u << k);
      }
    }
  }
  // The second row is read for any table: unused, it meets nothing.
  if (bytes < 2) {
    compiled->table_offsets[1] = 0;
    compiled->table_bits[1].fill(0);
  }
  compiled->table_bytes = static_cast<std::uint8_t>(bytes);
  compiled->table_tests = static_cast<std::uint8_t>(tests);
}

std::uint32_t ConferencesNamedBy(const CompiledAcs& compiled) {
  std::uint32_t named = 0;
  for (std::size_t i = 0; i < compiled.count; ++i) {
    const Test& test = compiled.tokens[i].test;
    if (compiled.tokens[i].has_operand && test.kind == TestKind::kConference &&
        test.character != 0) {
      named |= std::uint32_t{1} << (test.character - '@');
    }
  }
  return named;
}

void NextAcsToken(ShortString* s, ShortString* token) {
  if (s->empty()) {
    *token = ShortString();
    return;
  }
  // A missing operator means "&"; a full string loses its last character.
  if (!IsOperator(s->front())) s->Insert(0, "&");

  std::size_t length = 1;  // the operator
  if (s->size() >= 2) {
    std::uint8_t second = (*s)[1];
    if (second == '(') {
      std::size_t close = s->view().find(')');
      length = (close == std::string_view::npos) ? s->size() : close + 1;
    } else if (TakesOneCharacter(second)) {
      length = std::min<std::size_t>(3, s->size());
    } else {
      length = 2;
      while (length < s->size() && IsDigit((*s)[length])) ++length;
    }
  }
  *token = ShortString(s->view().substr(0, length));
  s->Erase(0, length);
}

}  // namespace acs
