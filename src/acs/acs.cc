#include "acs/acs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "acs/conference_file.h"
#include "bbsdata/board_state.h"
#include "bbsdata/userfile.h"
#include "console/console.h"

namespace acs {
namespace {

using text::ShortString;

class EvaluationScope {
 public:
  EvaluationScope() {
    ConditionState& state = Conditions();
    if (state.evaluation_depth++ == 0) {
      state.in_progress = 0;
      if (++state.evaluation_number == 0) {  // wrapped: what was kept must not match
        state.kept_answers.fill(KeptAnswer{});
        state.evaluation_number = 1;
      }
    }
  }
  ~EvaluationScope() { --Conditions().evaluation_depth; }
  EvaluationScope(const EvaluationScope&) = delete;
  EvaluationScope& operator=(const EvaluationScope&) = delete;
};

// Walks the tests of one byte from token i, inline; returns the first test
// of another kind it comes to, or the answer (kAnswerFalse, kAnswerTrue).
[[gnu::always_inline]] inline std::size_t WalkByteTests(const CompiledAcs& compiled, std::size_t i,
                                                        const Subject& subject) {
  while (i < CompiledAcs::kMaxTokens) {
    const CompiledToken& token = compiled.tokens[i];
    if (token.test.kind > TestKind::kValueL) break;
    i = ByteTestMet(token.test, subject.user) ? token.on_pass : token.on_fail;
  }
  return i;
}

// The walk over the tests of a condition with no C from its token i, its
// tests inline, out of line itself: the walks of byte tests keep their
// registers.
[[gnu::flatten, gnu::noinline]] bool WalkTestsFrom(const CompiledAcs& compiled, std::size_t i,
                                                   const Subject& subject) {
  while (i < CompiledAcs::kMaxTokens) {
    const CompiledToken& token = compiled.tokens[i];
    i = RunTest(token.test, subject) ? token.on_pass : token.on_fail;
  }
  return i == CompiledAcs::kAnswerTrue;
}

bool EvaluateBranches(const CompiledAcs& compiled, std::size_t i, const Subject& subject);

// The entry's condition that answers a C of letter, or nullptr when no
// entry does and *answer is the answer. Reads the file if the run has not.
const CompiledAcs* ConferenceEntry(std::uint8_t letter, bool* answer) {
  const bool file = ConferenceFileOfRun();
  *answer = !file;  // without a conference file every C is met
  // The file has been read all the same, so its failures stop the run
  // exactly as for any other C.
  if (!file || letter == 0) return nullptr;
  return &CompiledEntry(letter);
}

bool ConferenceAnswer(std::uint8_t letter, const Subject& subject) {
  ConditionState& state = Conditions();
  bool answer;
  const CompiledAcs* entry_acs = ConferenceEntry(letter, &answer);
  if (entry_acs == nullptr) return answer;
  console::CheckKeyboardBreak();
  const std::size_t entry = static_cast<std::size_t>(letter - '@');
  const std::uint32_t bit = std::uint32_t{1} << entry;
  // A conference that leads back to itself, directly or through others,
  // is not met: followed literally it would never end.
  if ((state.in_progress & bit) != 0) return false;
  const std::uint32_t key = state.in_progress & state.conference_reach[entry];
  KeptAnswer& kept = state.kept_answers[entry];
  if (kept.evaluation == state.evaluation_number && kept.key == key) return kept.answer;
  const CompiledAcs& compiled = *entry_acs;
  if (compiled.marker != CompiledAcs::Marker::kNone) {
    answer = compiled.marker == CompiledAcs::Marker::kTrue;
  } else if (compiled.flat) {
    // With no C inside, nothing reads its mark; its byte tests inline (the
    // conference run 21.2 -> 19.8 million instructions).
    const std::size_t end = WalkByteTests(compiled, compiled.entry, subject);
    answer = end < CompiledAcs::kMaxTokens ? WalkTestsFrom(compiled, end, subject)
                                           : end == CompiledAcs::kAnswerTrue;
  } else {
    // A break or failure inside leaves the mark; the next outermost
    // evaluation starts with none.
    state.in_progress |= bit;
    answer = EvaluateBranches(compiled, compiled.entry, subject);
    state.in_progress &= ~bit;
  }
  kept = KeptAnswer{state.evaluation_number, key, answer};
  return answer;
}

// Walks the tests strictly left to right: only the tests whose operator
// takes the value so far in are visited, so a skipped condition runs no test
// and reads no file. Each visited test leaves its result as the value ("!"
// its negation), and its successors say where that value goes on: no call
// per group (the conference run 27.2 -> 22.4 million instructions; a loop
// that kept the C's pending in place of the recursion ran 22.9, and 20.3
// against 19.8 once the rest was in).
[[gnu::noinline]] bool EvaluateBranches(const CompiledAcs& compiled, std::size_t i,
                                        const Subject& subject) {
  while (i < CompiledAcs::kMaxTokens) {
    const CompiledToken& token = compiled.tokens[i];
    const bool met = token.test.kind == TestKind::kConference
                         ? ConferenceAnswer(token.test.character, subject)
                         : RunTest(token.test, subject);
    i = met ? token.on_pass : token.on_fail;
  }
  return i == CompiledAcs::kAnswerTrue;
}

Subject CurrentSubject() {
  return Subject{bbsdata::Board().CurrentUser, bbsdata::Board().UserIndex};
}

}  // namespace

bool EvaluateAcs(const CompiledAcs& compiled, const Subject& subject) {
  if (compiled.marker != CompiledAcs::Marker::kNone) {
    return compiled.marker == CompiledAcs::Marker::kTrue;
  }
  if (compiled.table_tests != 0) return AnswerTable(compiled).Answer(subject.user);
  // Tests of one byte inline, the rest walked from the first of another kind
  // (the pass alone 10.57 -> 9.22 million instructions, conference 22.2 -> 21.1;
  // through WalkByteTests the pass ran 9.32).
  std::size_t i = compiled.entry;
  while (i < CompiledAcs::kMaxTokens) {
    const CompiledToken& token = compiled.tokens[i];
    if (token.test.kind > TestKind::kValueL) {
      if (compiled.flat) return WalkTestsFrom(compiled, i, subject);
      EvaluationScope scope;
      return EvaluateBranches(compiled, i, subject);
    }
    i = ByteTestMet(token.test, subject.user) ? token.on_pass : token.on_fail;
  }
  return i == CompiledAcs::kAnswerTrue;
}

bool InlineConferences(const CompiledAcs& compiled, CompiledAcs* inlined) {
  if (compiled.flat || !ConferenceAnswerKnown()) return false;
  CompiledAcs& copy = *inlined;  // built in place: a copy is 12 KiB
  copy = compiled;
  // Where the walk goes instead of each token: itself, or for a C replaced
  // here, its answer or the first test of its entry's copy.
  std::array<std::uint16_t, CompiledAcs::kMaxTokens> instead;
  std::iota(instead.begin(), instead.end(), std::uint16_t{0});
  bool changed = false;
  for (std::size_t i = 0; i < compiled.count; ++i) {
    const CompiledToken& token = compiled.tokens[i];
    if (token.is_group || !token.has_operand || token.test.kind != TestKind::kConference) continue;
    bool answer;
    const CompiledAcs* entry = ConferenceEntry(token.test.character, &answer);
    if (entry != nullptr && entry->marker != CompiledAcs::Marker::kNone) {
      answer = entry->marker == CompiledAcs::Marker::kTrue;
      entry = nullptr;
    }
    if (entry == nullptr) {
      instead[i] = answer ? token.on_pass : token.on_fail;
    } else if (entry->flat && copy.count + entry->count <= CompiledAcs::kMaxTokens) {
      // A flat entry reads nothing but the subject, and never is in
      // progress: its tests answer exactly as its own evaluation would.
      const std::uint16_t base = copy.count;
      const auto moved = [&](std::uint16_t next) -> std::uint16_t {
        if (next == CompiledAcs::kAnswerTrue) return token.on_pass;
        if (next == CompiledAcs::kAnswerFalse) return token.on_fail;
        return static_cast<std::uint16_t>(base + next);
      };
      for (std::size_t j = 0; j < entry->count; ++j) {
        CompiledToken& added = copy.tokens[base + j];
        added = entry->tokens[j];
        added.on_pass = moved(added.on_pass);
        added.on_fail = moved(added.on_fail);
      }
      copy.count = static_cast<std::uint16_t>(base + entry->count);
      instead[i] = moved(entry->entry);
    } else {
      continue;
    }
    changed = true;
  }
  if (!changed) return false;
  // Successors lie after their token, so a chain of replaced Cs ends.
  const auto followed = [&](std::uint16_t next) {
    while (next < CompiledAcs::kMaxTokens && instead[next] != next) next = instead[next];
    return next;
  };
  for (std::size_t i = 0; i < copy.count; ++i) {
    copy.tokens[i].on_pass = followed(copy.tokens[i].on_pass);
    copy.tokens[i].on_fail = followed(copy.tokens[i].on_fail);
  }
  copy.entry = followed(copy.entry);
  DecideShortcuts(&copy);
  return true;
}

bool AcsOk(const ShortString& s) {
  CompiledAcs compiled;
  CompileAcs(s, &compiled);
  return EvaluateAcs(compiled, CurrentSubject());
}

}  // namespace acs
