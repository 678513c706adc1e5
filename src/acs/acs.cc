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

// The in-progress conferences ("@" is bit 0) of the evaluation under way.
std::uint32_t in_progress = 0;
// An answer depends only on which of the conferences its entry can reach
// are in progress, so that set keys it exactly; on a board without cycles
// the set is always empty and each entry is evaluated once per evaluation.
struct KeptAnswer {
  std::uint32_t evaluation = 0;  // kept within this evaluation only
  std::uint32_t key = 0;         // in-progress conferences it could reach
  bool answer = false;
};
std::array<KeptAnswer, bbsdata::kConferenceEntries> kept_answers{};
// Numbers the outermost evaluations, so that nothing kept outlives its own.
std::uint32_t evaluation_number = 0;
// Evaluations under way; the outermost one starts with nothing known.
int evaluation_depth = 0;

class EvaluationScope {
 public:
  EvaluationScope() {
    if (evaluation_depth++ == 0) {
      in_progress = 0;
      if (++evaluation_number == 0) {  // wrapped: what was kept must not match
        kept_answers.fill(KeptAnswer{});
        evaluation_number = 1;
      }
    }
  }
  ~EvaluationScope() { --evaluation_depth; }
  EvaluationScope(const EvaluationScope&) = delete;
  EvaluationScope& operator=(const EvaluationScope&) = delete;
};

bool EvaluateTokens(const CompiledToken* tokens, std::size_t count, const Subject& subject);

bool ConferenceAnswer(std::uint8_t letter, const Subject& subject) {
  const CompiledConferences* conferences = CompiledConferencesOfRun();
  if (conferences == nullptr) return true;  // no conference file
  // The file has been read all the same, so its failures stop the run
  // exactly as for any other C.
  if (letter == 0) return false;
  console::CheckKeyboardBreak();
  const std::size_t entry = static_cast<std::size_t>(letter - '@');
  const std::uint32_t bit = std::uint32_t{1} << entry;
  // A conference that leads back to itself, directly or through others,
  // is not met: followed literally it would never end.
  if ((in_progress & bit) != 0) return false;
  const std::uint32_t key = in_progress & (*ConferenceReachOfRun())[entry];
  KeptAnswer& kept = kept_answers[entry];
  if (kept.evaluation == evaluation_number && kept.key == key) return kept.answer;
  const CompiledAcs& compiled = (*conferences)[entry];
  bool answer;
  if (compiled.marker == CompiledAcs::Marker::kNone) {
    // A break or failure inside leaves the mark; the next outermost
    // evaluation starts with none.
    in_progress |= bit;
    answer = EvaluateTokens(compiled.tokens.data(), compiled.count, subject);
    in_progress &= ~bit;
  } else {
    answer = compiled.marker == CompiledAcs::Marker::kTrue;
  }
  kept = KeptAnswer{evaluation_number, key, answer};
  return answer;
}

bool RunToken(const Test& test, const Subject& subject) {
  if (test.kind == TestKind::kConference) return ConferenceAnswer(test.character, subject);
  return RunTest(test, subject);
}

// Folds the tokens into a value, strictly left to right. The operand is
// computed only when the operator needs it, so a skipped condition runs no
// test and reads no file.
bool EvaluateTokens(const CompiledToken* tokens, std::size_t count, const Subject& subject) {
  bool value = true;
  for (std::size_t i = 0; i < count; i += 1 + tokens[i].group_size) {
    const CompiledToken& token = tokens[i];
    if (!token.has_operand) continue;
    const bool needed = token.op == '|' ? !value : value;
    if (!needed) continue;
    const bool operand = token.is_group ? EvaluateTokens(tokens + i + 1, token.group_size, subject)
                                        : RunToken(token.test, subject);
    if (token.op == '|') {
      value = value || operand;
    } else if (token.op == '!') {
      value = value && !operand;
    } else {
      value = value && operand;
    }
  }
  return value;
}

Subject CurrentSubject() {
  return Subject{bbsdata::Board().CurrentUser, bbsdata::Board().UserIndex};
}

}  // namespace

bool EvaluateAcs(const CompiledAcs& compiled, const Subject& subject) {
  if (compiled.marker != CompiledAcs::Marker::kNone) {
    return compiled.marker == CompiledAcs::Marker::kTrue;
  }
  EvaluationScope scope;
  return EvaluateTokens(compiled.tokens.data(), compiled.count, subject);
}

void ResetRunState() {
  bbsdata::ResetRunState();
  ForgetConferenceRecord();
  in_progress = 0;
  kept_answers.fill(KeptAnswer{});
  evaluation_number = 0;
  evaluation_depth = 0;
}

bool AcsOk(const ShortString& s) {
  CompiledAcs compiled;
  CompileAcs(s, &compiled);
  return EvaluateAcs(compiled, CurrentSubject());
}

}  // namespace acs
