/*
 * Explains an inclusion condition in words, with a warning where it is likely to mean something
 * other than it seems to. ReportCondition compiles the text, settles the markers and the empty
 * condition, and otherwise pairs the compiled tokens with their source texts in a Level.
 * ReportLevel walks that pair, calls itself for a group's inside and asks MeaningOf about each
 * single condition. The compiled test says what is evaluated and the text says what was written,
 * so both are needed to show where they differ. Nothing is evaluated against a user here.
 */
#include "driver/condition_report.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "acs/acs.h"
#include "acs/compile.h"
#include "bbsdata/layout.h"
#include "text/text.h"

namespace driver {
namespace {

using acs::TestKind;

constexpr char kNoTest[] = "no such test, counts as true";
constexpr char kOperatorInPlace[] =
    "an operator in a condition's place is a condition with no test, true";

// The number as written after the letter, or nullopt when it does not read
// (no digits, or more than 2147483647): the compiled test has only the
// number reduced to its field.
std::optional<std::int64_t> WrittenNumber(std::string_view argument) {
  if (argument.empty()) return std::nullopt;
  const std::int32_t n = text::StrToIntDef(text::ShortString(argument));
  if (n < 0) return std::nullopt;  // only digits come here: -1 is a failed read
  return n;
}

// " (S300 acts as S44)" when the field's width changes the number.
std::string Reduced(char letter, std::optional<std::int64_t> written, std::int64_t kept) {
  // Both sides are 64 bits wide, so an unsigned field and a negative signed one compare correctly
  // with the written number. Without a readable number there is nothing to compare, and no note is
  // made.
  if (!written.has_value() || *written == kept) return "";
  return " (" + std::string(1, letter) + std::to_string(*written) + " acts as " + letter +
         std::to_string(kept) + ")";
}

// Reinterprets the unsigned field as a signed 32-bit number before it is widened, so that all bits
// set reads as -1 and not as 4294967295. The T, U and X tests are reported through this.
std::int64_t Signed(const acs::Test& test) { return static_cast<std::int32_t>(test.number); }

// The arguments a flag letter takes (bbsdata::kFlagConditions), in its
// order: "A, V or N" with ", " and " or ".
std::string FlagArguments(char letter, const char* between, const char* before_last) {
  std::vector<char> arguments;
  for (const bbsdata::FlagCondition& flag : bbsdata::kFlagConditions) {
    if (flag.letter == letter) arguments.push_back(flag.argument);
  }
  // The last argument gets before_last in front of it, those between get between, and the first
  // gets nothing. A letter with one argument therefore has no separator at all.
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) text += i + 1 == arguments.size() ? before_last : between;
    text += arguments[i];
  }
  return text;
}

// Words the tests compiled to kFalse, as a meaning and a hint for the warning. The flag letters E,
// F, G and R are told apart first, because their argument is not a number; after them only a
// missing or a too large number is left as the reason.
ConditionMeaning NeverMet(char letter, std::string_view argument) {
  if (letter == 'E') {
    return {"no E flag " + std::string(argument) + ": never met",
            "E takes " + FlagArguments('E', ", ", " or ")};
  }
  if (letter == 'F') {
    return {"no letter flag " + std::string(argument) + ": never met",
            "F takes a letter, such as FA"};
  }
  if (letter == 'G') return {"G without a letter is never met", "write GF or GM"};
  if (letter == 'R') {
    return {"no R flag " + std::string(argument) + ": never met",
            "R takes one of " + FlagArguments('R', " ", " ")};
  }
  const std::string l(1, letter);
  if (argument.empty())
    return {l + " without a number is never met", l + " needs a number, such as " + l + "20"};
  return {l + std::string(argument) + " is never met: the number is more than 2147483647",
          l + " needs a smaller number"};
}

// What a conference condition amounts to depends on how far CONFRENC.DAT was read, so each state
// of conferences.read gets its own wording. A condition naming no conference carries a warning in
// each state, even where it counts as true; one naming a conference carries none.
ConditionMeaning ConferenceMeaning(std::uint8_t character, std::string_view argument,
                                   const Conferences& conferences) {
  using Read = acs::ConferencesRead;
  const std::string arg(argument);
  if (character == 0) {
    // The evaluator's answer for a C that names no conference: true
    // without the file, false with it.
    const std::string what = arg.empty() ? "a conference condition without its letter"
                                         : "no conference " + arg + " (only @ and A to Z)";
    const char* warning = arg.empty() ? "write CA" : "C takes a conference letter, such as CA";
    if (conferences.read == Read::kNoFile) return {what + ": no CONFRENC.DAT, so true", warning};
    if (conferences.read == Read::kRecord) {
      return {what + (arg.empty() ? " is never met" : ": never met"), warning};
    }
    if (conferences.read == Read::kFailed)
      return {what + ": the run stops reading CONFRENC.DAT", warning};
    return {what + ": true without CONFRENC.DAT, else never met", warning};
  }
  const std::string letter(1, static_cast<char>(character));
  if (conferences.read == Read::kNoFile)
    return {"conference " + letter + ": no CONFRENC.DAT, so true", ""};
  if (conferences.read == Read::kFailed) {
    return {"the condition of conference " + letter +
                " in CONFRENC.DAT (the run stops reading the file)",
            ""};
  }
  if (conferences.read == Read::kNotAsked) {
    return {"the condition of conference " + letter +
                " in CONFRENC.DAT (the run never comes to it, so never reads the file)",
            ""};
  }
  // The entry is asked for only here, after kNoFile, kFailed and kNotAsked have returned, since in
  // those states there is no record to take it from.
  const text::ShortString entry = conferences.entry(static_cast<char>(character));
  if (entry.empty())
    return {"conference " + letter + " has no condition in CONFRENC.DAT, so true", ""};
  return {"the condition of conference " + letter + " in CONFRENC.DAT: \"" + entry.str() + "\"",
          ""};
}

bool IsLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Words such as AND are read letter by letter: A (an age test without a
// number, never met), N (no test), D (never met).
void WarnAboutWords(const text::ShortString& condition, Report* report) {
  const text::ShortString upper = text::UpperCase(condition);
  std::size_t i = 0;
  while (i < upper.size()) {
    if (!IsLetter(upper[i])) {
      ++i;
      continue;
    }
    // Only a whole run of letters is compared. In "S20 and FL" the run AND stands alone and is
    // warned about; in "S20ANDFL" the run is ANDFL and gives no warning. Digits and spaces both
    // end a run.
    std::size_t end = i;
    while (end < upper.size() && IsLetter(upper[end])) ++end;
    const std::string_view word = upper.view().substr(i, end - i);
    if (word == "AND" || word == "OR" || word == "NOT") {
      const char* instead = word == "AND" ? "& (or nothing)" : word == "OR" ? "|" : "!";
      report->Warning(
          {Literal(std::string(word)),
           Piped(" is read letter by letter, not as a word; write " + std::string(instead))},
          2);
    }
    i = end;
  }
}

// Everything but | and ! reads as "and". The "not" of ! belongs to the condition after it, which
// is joined by "and"; ReadsAs shortens this to "not" at the start of a level.
std::string OperatorInWords(char op) {
  if (op == '|') return "or";
  if (op == '!') return "and not";
  return "and";
}

// One level of tokens (the condition, or a group's inside): the compiled
// tokens and the text of each, cut by the same NextAcsToken.
struct Level {
  // Points into the caller's compiled tokens, which must outlive the Level. The array is flat: a
  // group's inner tokens follow it directly and are included in count, but not in texts. For
  // S20&(FL|FM) count is 4 while texts holds 2 entries.
  const acs::CompiledToken* tokens;
  std::size_t count;
  std::vector<text::ShortString> texts;
};

Level LevelOf(const acs::CompiledToken* tokens, std::size_t count, text::ShortString w) {
  Level level{tokens, count, {}};
  // Steps over a group's inner tokens, so that one text is cut for each token of this level. The
  // text w must be the normalised one that the tokens came from, or texts and tokens would no
  // longer match. It is a by-value copy because NextAcsToken works on it through a pointer.
  for (std::size_t i = 0; i < count; i += 1 + tokens[i].group_size) {
    text::ShortString token;
    acs::NextAcsToken(&w, &token);
    level.texts.push_back(token);
  }
  return level;
}

// A token text starts with its operator, so index 1 is where the condition's letter belongs. The
// size test keeps an operator alone, such as "&", from being read past its end.
bool IsOperatorInPlace(const text::ShortString& token) {
  return token.size() >= 2 && acs::IsOperator(token[1]);
}

// The level in words, as the evaluation combines it: "S20 and true and FL".
std::string ReadsAs(const Level& level) {
  std::string words;
  for (std::size_t j = 0; j < level.texts.size(); ++j) {
    const text::ShortString& token = level.texts[j];
    // Skipped before the operator is looked at, so a trailing operator adds no dangling "and" or
    // "or" to the words.
    if (token.size() < 2) continue;  // an operator alone
    const char op = static_cast<char>(token[0]);
    if (!words.empty()) {
      words += " " + OperatorInWords(op) + " ";
    } else if (op == '!') {
      words += "not ";
    }
    words += IsOperatorInPlace(token) ? std::string("true") : std::string(token.view().substr(1));
  }
  return words;
}

// The level written back, the leading "&" left out.
std::string Written(const std::vector<text::ShortString>& texts) {
  std::string s;
  for (const text::ShortString& token : texts) s += token.str();
  if (!s.empty() && s[0] == '&') s.erase(0, 1);
  return s;
}

// For an operator in a condition's place: what the condition reads as, and
// for "&!" how to write "and not".
std::string InPlaceWarning(const Level& level, std::size_t j) {
  std::string warning =
      std::string(kOperatorInPlace) + ": " + Written(level.texts) + " reads as " + ReadsAs(level);
  // Only called for a token that IsOperatorInPlace accepted, so index 1 exists.
  const text::ShortString& token = level.texts[j];
  if (token[0] == '&' && token[1] == '!' && j + 1 < level.texts.size() &&
      level.texts[j + 1].size() >= 2 && level.texts[j + 1][0] == '&') {
    // Moves the ! onto the following condition and drops the token that held it. The tokens &S20,
    // &! and &FL become &S20 and !FL, so the advice for S20&!&FL is to write S20!FL.
    std::vector<text::ShortString> fixed = level.texts;
    fixed[j + 1] = text::ShortString("!") + text::ShortString(fixed[j + 1].view().substr(1));
    fixed.erase(fixed.begin() + static_cast<std::ptrdiff_t>(j));
    warning += "; for \"and not\" write " + Written(fixed);
  }
  return warning;
}

// Reports one level, a line for each token with its warnings indented below. In the loop i counts
// compiled tokens and jumps over a group's inside, while j counts texts; both advance in the loop
// header, so the continue statements keep them in step.
void ReportLevel(const Level& level, bool in_group, int indent, const Conferences& conferences,
                 Report* report) {
  const std::string pad(indent, ' ');
  std::size_t j = 0;
  for (std::size_t i = 0; i < level.count; i += 1 + level.tokens[i].group_size, ++j) {
    const acs::CompiledToken& token = level.tokens[i];
    const text::ShortString& text = level.texts[j];
    const std::string op(1, static_cast<char>(token.op));
    if (!token.has_operand) {
      report->Add({Piped(pad + "|11"), Literal(op),
                   Piped("|03: an operator with no condition after it, changes nothing")});
      report->Warning(
          {Piped(in_group ? "the group ends in an operator" : "the condition ends in an operator")},
          indent + 2);
      continue;
    }
    // The group line comes first and its inside follows, indented by two more, from the tokens
    // directly after this one.
    if (token.is_group) {
      report->Add({Piped(pad + "|11"), Literal(text.str()),
                   Piped("|03: " + OperatorInWords(static_cast<char>(token.op)) +
                         " the group, as one value")});
      if (text.back() != ')') {
        report->Warning({Piped("the group has no closing ), so its last character is dropped")},
                        indent + 2);
      }
      if (token.group_size == 0) report->Add({Piped(pad + "  |03(empty: true)")});
      // Cuts off the operator, the opening bracket and the last character: "&(FL|FM)" has 8
      // characters and leaves the 5 of "FL|FM". Without the closing bracket "&(FL|FM" leaves
      // "FL|F", which is what the warning above tells. The size test also keeps size() - 3 from
      // wrapping round for a bare "&(".
      const text::ShortString inside =
          text.size() > 3 ? text::ShortString(text.view().substr(2, text.size() - 3)) : "";
      ReportLevel(LevelOf(&token + 1, token.group_size, inside), true, indent + 2, conferences,
                  report);
      continue;
    }
    const std::string_view condition = text.view().substr(1);
    ConditionMeaning meaning = MeaningOf(condition, token.test, conferences);
    // MeaningOf sees one condition without its neighbours and can give only the general warning.
    // Here the whole level is known, so the warning is replaced by one that shows how the level
    // reads.
    if (IsOperatorInPlace(text)) meaning.warning = InPlaceWarning(level, j);
    report->Add({Piped(pad + "|11"), Literal(op + " " + std::string(condition)), Piped("|03: "),
                 Literal(meaning.meaning)});
    if (!meaning.warning.empty()) report->Warning({Literal(meaning.warning)}, indent + 2);
  }
}

}  // namespace

// Takes the condition without its operator, together with the test compiled from it; the two must
// belong together, because the kind chooses the wording while the letter and argument are quoted
// from the text.
ConditionMeaning MeaningOf(std::string_view condition, const acs::Test& test,
                           const Conferences& conferences) {
  const char letter = condition.empty() ? '\0' : condition[0];
  // substr(1) would throw on an empty view, so an empty condition takes substr(0) and gets an
  // empty argument.
  const std::string_view argument = condition.substr(condition.empty() ? 0 : 1);
  const std::string arg(argument);
  const std::optional<std::int64_t> written = WrittenNumber(argument);
  switch (test.kind) {
    case TestKind::kFalse:
      return NeverMet(letter, argument);
    case TestKind::kAge:
      if (!written.has_value()) {
        return {"age at least 65535 years: A without a number is never met",
                "A needs a number, such as A18"};
      }
      return {"age at least " + std::to_string(test.number) + " years" +
                  Reduced('A', written, test.number),
              ""};
    case TestKind::kLevelS:
      // The test holds the reduced number and written the original. For S300 the field keeps 300 -
      // 256 = 44, so the meaning says level 44 with the note "S300 acts as S44", and the warning
      // is added because 300 is above 255.
      return {
          "security level at least " + std::to_string(test.number) +
              Reduced('S', written, test.number),
          written.value_or(0) > 255 ? "levels go up to 255; the number is taken modulo 256" : ""};
    case TestKind::kLevelD:
      return {
          "D level at least " + std::to_string(test.number) + Reduced('D', written, test.number),
          ""};
    case TestKind::kValueK:
      return {"K value exactly " + std::to_string(test.number) + Reduced('K', written, test.number),
              ""};
    case TestKind::kValueL:
      return {"L value exactly " + std::to_string(test.number) + Reduced('L', written, test.number),
              ""};
    case TestKind::kValueT:
      return {
          "T value at least " + std::to_string(Signed(test)) + Reduced('T', written, Signed(test)),
          ""};
    case TestKind::kUserIndex:
      return {"the user in record " + std::to_string(Signed(test)) +
                  " of USERS.DAT (0 is the first)" + Reduced('U', written, Signed(test)),
              ""};
    case TestKind::kDaysAhead:
      return {"X date at least " + std::to_string(Signed(test)) + " days after today" +
                  Reduced('X', written, Signed(test)),
              ""};
    case TestKind::kMinuteOfDay: {
      // Judged by the number the test compares with, not by the one written. 1439 is the last
      // minute that occurs and prints as 23:59; 1290 prints as 21:30.
      if (test.number >= 24 * 60) {
        return {"time of day at least " + std::to_string(test.number) + " minutes after midnight",
                "a day has 1440 minutes: Y" + arg + " is never met"};
      }
      char clock[16];  // room for any unsigned pair: Debug builds cannot see number < 1440
      std::snprintf(clock, sizeof clock, "%02u:%02u", test.number / 60, test.number % 60);
      return {"time of day at least " + std::string(clock) + Reduced('Y', written, test.number),
              ""};
    }
    // The E, F and R flags share one kind, so the letter has to be taken from the text; JJ is what
    // remains after them.
    case TestKind::kBit:
      if (letter == 'E') return {"E flag " + arg + " set", ""};
      if (letter == 'F') return {"letter flag " + arg + " set", ""};
      if (letter == 'R') return {"R flag " + arg + " set", ""};
      return {"flag JJ set", ""};
    case TestKind::kSex:
      if (test.character == 'F') return {"sex is F (female)", ""};
      // Any character but F has been compiled to the male test, so GX means the same as GM but is
      // warned about. A bare G does not come here: NeverMet words it.
      return {"sex is M (male)", arg == "M" ? "" : "G followed by anything but F means male"};
    case TestKind::kRatio:
      return {"posts per call at least the ratio that the user's security level requires", ""};
    case TestKind::kListVV:
      return {"always true (no V count is kept)", ""};
    case TestKind::kConference:
      return ConferenceMeaning(test.character, argument, conferences);
    case TestKind::kTrue:
      break;
  }
  // Reached only for kTrue, a condition with no test behind it. The letter tells why: an operator
  // where a condition belongs, a bracket inside a group, or a letter with no test, such as N.
  if (acs::IsOperator(static_cast<std::uint8_t>(letter))) return {kNoTest, kOperatorInPlace};
  if (letter == '(') {
    return {kNoTest, "groups do not nest: the rest of the group is this one condition"};
  }
  return {kNoTest, std::string(condition) + " is no condition: it counts as true"};
}

void ReportCondition(const text::ShortString& condition, const Conferences& conferences,
                     Report* report) {
  // The condition goes in as Literal because its | is the "or" operator, whereas in Piped text |
  // starts a colour code.
  report->Add({Piped("|15Inclusion condition |08(RunConfig line 1): |11"),
               Literal(condition.empty() ? "(empty)" : "\"" + condition.str() + "\"")});
  WarnAboutWords(condition, report);
  acs::CompiledAcs compiled;
  acs::CompileAcs(condition, &compiled);
  // The markers are settled before any tokens are reported, because ^ or % decides the whole
  // condition and the tests beside it are not evaluated.
  if (compiled.marker == acs::CompiledAcs::Marker::kTrue) {
    report->Add(
        {Piped("  |03holds ^: every user who is not excluded is ranked; nothing else is tested")});
    return;
  }
  if (compiled.marker == acs::CompiledAcs::Marker::kFalse) {
    report->Add({Piped("  |03holds %: nobody is ranked; nothing else is tested")});
    report->Warning({Piped("% anywhere in the condition ranks nobody")}, 2);
    return;
  }
  if (compiled.count == 0) {
    report->Add({Piped("  |03empty: every user who is not excluded is ranked")});
    return;
  }
  report->Add({Piped("  |03read strictly left to right, no precedence; & and, | or, ! and not:")});
  // CompileAcs is given the condition as written, but LevelOf needs the normalised text to cut the
  // same tokens again. The Level points into compiled, which lives until this call has returned.
  ReportLevel(LevelOf(compiled.tokens.data(), compiled.count, acs::NormaliseAcs(condition)), false,
              2, conferences, report);
}

}  // namespace driver
