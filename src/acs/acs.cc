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

bool EvaluateTokens(const CompiledToken* tokens, std::size_t count, const Subject& subject);

// EvaluateLevel's fold for a flat condition (the outermost), with its tests
// inline: with nothing that recurses, it saves no registers (the pass alone
// ran 14% fewer instructions). The fold written once, as a template of
// both, ran the conference run 9% more.
[[gnu::flatten]] bool EvaluateFlat(const CompiledAcs& compiled, const Subject& subject) {
  const CompiledToken* tokens = compiled.tokens.data();
  bool value = true;
  std::size_t i = 0;
  if (i < compiled.count && !RunsOn(tokens[i], true)) i = tokens[i].next_if_true;
  while (i < compiled.count) {
    const CompiledToken& token = tokens[i];
    value = RunTest(token.test, subject) != (token.op == '!');
    i = value ? token.next_if_true : token.next_if_false;
  }
  return value;
}

bool ConferenceAnswer(std::uint8_t letter, const Subject& subject) {
  const CompiledConferences* conferences = CompiledConferencesOfRun();
  if (conferences == nullptr) return true;  // no conference file
  // The file has been read all the same, so its failures stop the run
  // exactly as for any other C.
  if (letter == 0) return false;
  console::CheckKeyboardBreak();
  const std::size_t entry = static_cast<std::size_t>(letter - '@');
  const std::uint32_t bit = std::uint32_t{1} << entry;
  ConditionState& state = Conditions();
  // A conference that leads back to itself, directly or through others,
  // is not met: followed literally it would never end.
  if ((state.in_progress & bit) != 0) return false;
  const std::uint32_t key = state.in_progress & state.conference_reach[entry];
  KeptAnswer& kept = state.kept_answers[entry];
  if (kept.evaluation == state.evaluation_number && kept.key == key) return kept.answer;
  const CompiledAcs& compiled = (*conferences)[entry];
  bool answer;
  if (compiled.marker == CompiledAcs::Marker::kNone) {
    // A break or failure inside leaves the mark; the next outermost
    // evaluation starts with none.
    state.in_progress |= bit;
    answer = EvaluateTokens(compiled.tokens.data(), compiled.count, subject);
    state.in_progress &= ~bit;
  } else {
    answer = compiled.marker == CompiledAcs::Marker::kTrue;
  }
  kept = KeptAnswer{state.evaluation_number, key, answer};
  return answer;
}

bool RunToken(const Test& test, const Subject& subject) {
  if (test.kind == TestKind::kConference) return ConferenceAnswer(test.character, subject);
  return RunTest(test, subject);
}

// Folds the level [begin, end) into a value, strictly left to right. Only
// the tokens whose operator takes the value so far in are visited, so a
// skipped condition runs no test and reads no file. Each run token leaves
// its operand as the value ("!" its negation): a "&" or "!" runs on true,
// a "|" on false.
bool EvaluateLevel(const CompiledToken* tokens, std::size_t begin, std::size_t end,
                   const Subject& subject) {
  bool value = true;
  std::size_t i = begin;
  if (i < end && !RunsOn(tokens[i], true)) i = tokens[i].next_if_true;
  while (i < end) {
    const CompiledToken& token = tokens[i];
    const bool operand = token.is_group
                             ? EvaluateLevel(tokens, i + 1, i + 1 + token.group_size, subject)
                             : RunToken(token.test, subject);
    value = operand != (token.op == '!');
    i = value ? token.next_if_true : token.next_if_false;
  }
  return value;
}

bool EvaluateTokens(const CompiledToken* tokens, std::size_t count, const Subject& subject) {
  return EvaluateLevel(tokens, 0, count, subject);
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
  return EvaluateTokens(compiled.tokens.data(), compiled.count, subject);
}

bool AcsOk(const ShortString& s) {
  CompiledAcs compiled;
  CompileAcs(s, &compiled);
  return EvaluateAcs(compiled, CurrentSubject());
}

}  // namespace acs
