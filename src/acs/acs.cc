#include "acs/acs.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

// The walk over the tests of a condition with no C from its token i, its
// tests inline, out of line itself: the byte walk below, inline in the pass,
// keeps its registers.
[[gnu::flatten, gnu::noinline]] bool WalkTestsFrom(const CompiledAcs& compiled, std::size_t i,
                                                   const Subject& subject) {
  while (i < CompiledAcs::kMaxTokens) {
    const CompiledToken& token = compiled.tokens[i];
    i = RunTest(token.test, subject) ? token.on_pass : token.on_fail;
  }
  return i == CompiledAcs::kAnswerTrue;
}

// The same walk while its tests look at one byte each, with no call before
// the first test of another kind (the pass alone 10.14 -> 9.44 million
// instructions, against RunTest inline; 10.57 with the fold of values).
bool EvaluateFlat(const CompiledAcs& compiled, const Subject& subject) {
  std::size_t i = compiled.entry;
  while (i < CompiledAcs::kMaxTokens) {
    const CompiledToken& token = compiled.tokens[i];
    if (token.test.kind > TestKind::kValueL) return WalkTestsFrom(compiled, i, subject);
    i = ByteTestMet(token.test, subject.user) ? token.on_pass : token.on_fail;
  }
  return i == CompiledAcs::kAnswerTrue;
}

// A conference entry under way, and the C that asked for it.
struct PendingEntry {
  const CompiledAcs* asker;
  const CompiledToken* c;
  std::uint32_t entry;
  std::uint32_t key;
};

// The answer of C`letter` where it needs no walk of its entry; false when
// the entry must be walked (*key: the in-progress conferences it can reach).
bool AnswerWithoutWalk(std::uint8_t letter, bool* answer, std::uint32_t* key) {
  ConditionState& state = Conditions();
  // The file is asked for only until it has been read.
  const CompiledConferences* conferences = state.conference_answer == ConferencesRead::kRecord
                                               ? &state.conference_entries
                                               : CompiledConferencesOfRun();
  // No conference file: every C is true.
  *answer = conferences == nullptr;
  // The file has been read all the same, so its failures stop the run
  // exactly as for any other C.
  if (conferences == nullptr || letter == 0) return true;
  console::CheckKeyboardBreak();
  const std::size_t entry = static_cast<std::size_t>(letter - '@');
  const std::uint32_t bit = std::uint32_t{1} << entry;
  // A conference that leads back to itself, directly or through others,
  // is not met: followed literally it would never end.
  if ((state.in_progress & bit) != 0) return true;
  *key = state.in_progress & state.conference_reach[entry];
  KeptAnswer& kept = state.kept_answers[entry];
  if (kept.evaluation == state.evaluation_number && kept.key == *key) {
    *answer = kept.answer;
    return true;
  }
  const CompiledAcs& compiled = (*conferences)[entry];
  if (compiled.marker == CompiledAcs::Marker::kNone) return false;
  *answer = compiled.marker == CompiledAcs::Marker::kTrue;
  kept = KeptAnswer{state.evaluation_number, *key, *answer};
  return true;
}

// Walks the tests strictly left to right: only the tests whose operator
// takes the value so far in are visited, so a skipped condition runs no test
// and reads no file. Each visited test leaves its result as the value ("!"
// its negation), and its successors say where that value goes on. A C's
// entry is walked in the same loop, the C kept pending until its answer: no
// call that recurses (the conference run 27.2 -> 22.9 million instructions,
// against a call per entry and group).
[[gnu::noinline]] bool EvaluateBranches(const CompiledAcs& outermost, const Subject& asked) {
  // A copy the loop's stores cannot touch, so it stays in registers.
  const Subject subject = asked;
  ConditionState& state = Conditions();
  // An entry is pending at most once: one met again is in progress.
  std::array<PendingEntry, bbsdata::kConferenceEntries> pending;
  std::size_t depth = 0;
  const CompiledAcs* compiled = &outermost;
  std::size_t i = compiled->entry;
  for (;;) {
    if (i >= CompiledAcs::kMaxTokens) {
      const bool answer = i == CompiledAcs::kAnswerTrue;
      if (depth == 0) return answer;
      const PendingEntry& done = pending[--depth];
      state.in_progress &= ~(std::uint32_t{1} << done.entry);
      state.kept_answers[done.entry] = KeptAnswer{state.evaluation_number, done.key, answer};
      compiled = done.asker;
      i = answer ? done.c->on_pass : done.c->on_fail;
      continue;
    }
    const CompiledToken& token = compiled->tokens[i];
    if (token.test.kind != TestKind::kConference) {
      i = RunTest(token.test, subject) ? token.on_pass : token.on_fail;
      continue;
    }
    bool answer = false;
    std::uint32_t key = 0;
    if (AnswerWithoutWalk(token.test.character, &answer, &key)) {
      i = answer ? token.on_pass : token.on_fail;
      continue;
    }
    // A break or failure inside leaves the mark; the next outermost
    // evaluation starts with none.
    const std::uint32_t entry = token.test.character - '@';
    state.in_progress |= std::uint32_t{1} << entry;
    pending[depth++] = PendingEntry{compiled, &token, entry, key};
    compiled = &state.conference_entries[entry];
    i = compiled->entry;
  }
}

Subject CurrentSubject() {
  return Subject{bbsdata::Board().CurrentUser, bbsdata::Board().UserIndex};
}

}  // namespace

bool EvaluateAcs(const CompiledAcs& compiled, const Subject& subject) {
  if (compiled.marker != CompiledAcs::Marker::kNone) {
    return compiled.marker == CompiledAcs::Marker::kTrue;
  }
  if (compiled.flat) return EvaluateFlat(compiled, subject);
  EvaluationScope scope;
  return EvaluateBranches(compiled, subject);
}

bool AcsOk(const ShortString& s) {
  CompiledAcs compiled;
  CompileAcs(s, &compiled);
  return EvaluateAcs(compiled, CurrentSubject());
}

}  // namespace acs
