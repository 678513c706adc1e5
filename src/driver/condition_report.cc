#include "driver/condition_report.h"

#include <cstdint>
#include <string>

#include "acs/acs.h"
#include "text/text.h"

namespace driver {
namespace {

constexpr char kNoTest[] = "no such test, counts as true";

// The number argument as the tests read it, or nullopt when the read fails
// (no digits, or more than 2147483647).
std::optional<std::int32_t> NumberOf(std::string_view argument) {
  if (argument.empty()) return std::nullopt;
  const std::int32_t n = text::StrToIntDef(text::ShortString(argument));
  if (n < 0) return std::nullopt;  // only digits come here: -1 is a failed read
  return n;
}

// " (S300 acts as S44)" when the field's width changes the number.
std::string Reduced(char letter, std::int32_t written, std::int32_t kept) {
  if (written == kept) return "";
  return " (" + std::string(1, letter) + std::to_string(written) + " acts as " + letter +
         std::to_string(kept) + ")";
}

ConditionMeaning NumberTest(char letter, std::string_view argument) {
  const std::optional<std::int32_t> n = NumberOf(argument);
  if (!n.has_value()) {
    if (letter == 'A') {
      return {"age at least 65535 years: A without a number is never met",
              "A needs a number, such as A18"};
    }
    return {std::string(1, letter) + " without a number is never met",
            std::string(1, letter) + " needs a number, such as " + letter + "20"};
  }
  const auto u16 = static_cast<std::int32_t>(static_cast<std::uint16_t>(*n));
  const auto s16 = static_cast<std::int32_t>(static_cast<std::int16_t>(*n));
  switch (letter) {
    case 'A':
      return {"age at least " + std::to_string(u16) + " years" + Reduced('A', *n, u16), ""};
    case 'D':
      return {"D level at least " + std::to_string(u16) + Reduced('D', *n, u16), ""};
    case 'K':
      return {"K value exactly " + std::to_string(u16) + Reduced('K', *n, u16), ""};
    case 'L':
      return {"L value exactly " + std::to_string(u16) + Reduced('L', *n, u16), ""};
    case 'S': {
      const std::int32_t level = *n % 256;
      return {"security level at least " + std::to_string(level) + Reduced('S', *n, level),
              *n > 255 ? "levels go up to 255; the number is taken modulo 256" : ""};
    }
    case 'T':
      return {"T value at least " + std::to_string(s16) + Reduced('T', *n, s16), ""};
    case 'U':
      return {"the user in record " + std::to_string(s16) + " of USERS.DAT (0 is the first)" +
                  Reduced('U', *n, s16),
              ""};
    case 'X':
      return {
          "X date at least " + std::to_string(s16) + " days after today" + Reduced('X', *n, s16),
          ""};
    default: {  // Y
      if (u16 >= 24 * 60) {
        return {"time of day at least " + std::to_string(u16) + " minutes after midnight",
                "a day has 1440 minutes: Y" + std::to_string(*n) + " is never met"};
      }
      char clock[6];
      std::snprintf(clock, sizeof clock, "%02d:%02d", u16 / 60, u16 % 60);
      return {"time of day at least " + std::string(clock) + Reduced('Y', *n, u16), ""};
    }
  }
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

std::string OperatorInWords(char op) {
  if (op == '|') return "or";
  if (op == '!') return "and not";
  return "and";
}

void ReportToken(const text::ShortString& token, bool groups_allowed, int indent,
                 const ConferenceLookup& conference, Report* report) {
  const std::string pad(indent, ' ');
  const char op = static_cast<char>(token[0]);
  if (token.size() < 2) {
    report->Add({Piped(pad + "|11"), Literal(std::string(1, op)),
                 Piped("|03: an operator with no condition after it, changes nothing")});
    report->Warning({Piped("the condition ends in an operator")}, indent + 2);
    return;
  }
  if (groups_allowed && token[1] == '(') {
    report->Add({Piped(pad + "|11"), Literal(token.str()),
                 Piped("|03: " + OperatorInWords(op) + " the group, as one value")});
    if (token.back() != ')') {
      report->Warning({Piped("the group has no closing ), so its last character is dropped")},
                      indent + 2);
    }
    text::ShortString inside =
        token.size() > 3 ? text::ShortString(token.view().substr(2, token.size() - 3)) : "";
    if (inside.empty()) {
      report->Add({Piped(pad + "  |03(empty: true)")});
    }
    while (!inside.empty()) {
      text::ShortString inner;
      acs::NextAcsToken(&inside, &inner);
      ReportToken(inner, /*groups_allowed=*/false, indent + 2, conference, report);
    }
    return;
  }
  const std::string_view condition = token.view().substr(1);
  const ConditionMeaning meaning = MeaningOf(condition, conference);
  report->Add({Piped(pad + "|11"), Literal(std::string(1, op) + " " + std::string(condition)),
               Piped("|03: "), Literal(meaning.meaning)});
  if (!meaning.warning.empty()) report->Warning({Literal(meaning.warning)}, indent + 2);
}

}  // namespace

ConditionMeaning MeaningOf(std::string_view condition, const ConferenceLookup& conference) {
  const char letter = condition[0];
  const std::string_view argument = condition.substr(1);
  const char c = argument.empty() ? '\0' : argument[0];
  const std::string arg(argument);
  switch (letter) {
    case 'A':
    case 'D':
    case 'K':
    case 'L':
    case 'S':
    case 'T':
    case 'U':
    case 'X':
    case 'Y':
      return NumberTest(letter, argument);
    case 'C': {
      // Without CONFRENC.DAT the evaluator answers every C true, even one
      // without a conference letter.
      const bool valid = c >= '@' && c <= 'Z';
      const bool no_file = !conference(valid ? c : '@').has_value();
      if (c == '\0') {
        return {no_file ? "a conference condition without its letter: no CONFRENC.DAT, so true"
                        : "a conference condition without its letter is never met",
                "write CA"};
      }
      if (!valid) {
        return {"no conference " + arg +
                    " (only @ and A to Z): " + (no_file ? "no CONFRENC.DAT, so true" : "never met"),
                "C takes a conference letter, such as CA"};
      }
      const std::optional<text::ShortString> entry = conference(c);
      if (!entry.has_value()) return {"conference " + arg + ": no CONFRENC.DAT, so true", ""};
      if (entry->empty())
        return {"conference " + arg + " has no condition in CONFRENC.DAT, so true", ""};
      return {"the condition of conference " + arg + " in CONFRENC.DAT: \"" + entry->str() + "\"",
              ""};
    }
    case 'E':
      if (c == 'A' || c == 'V' || c == 'N') return {"E flag " + arg + " set", ""};
      return {"no E flag " + arg + ": never met", "E takes A, V or N"};
    case 'F':
      if (c >= 64 && c <= 95) return {"letter flag " + arg + " set", ""};
      return {"no letter flag " + arg + ": never met", "F takes a letter, such as FA"};
    case 'G':
      if (c == 'F') return {"sex is F (female)", ""};
      if (c == '\0') return {"G without a letter is never met", "write GF or GM"};
      return {"sex is M (male)", c == 'M' ? "" : "G followed by anything but F means male"};
    case 'R':
      if (c != '\0' && std::string_view("LCVUA*PEKM1234").find(c) != std::string_view::npos) {
        return {"R flag " + arg + " set", ""};
      }
      return {"no R flag " + arg + ": never met", "R takes one of L C V U A * P E K M 1 2 3 4"};
    case 'J':
      if (c == 'J') return {"flag JJ set", ""};
      break;
    case 'V':
      if (c == 'V') return {"always true (no V count is kept)", ""};
      break;
    case 'Z':
      if (c == 'Z') {
        return {"posts per call at least the ratio that the user's security level requires", ""};
      }
      break;
    case '&':
    case '|':
    case '!':
      return {kNoTest,
              "an operator in a condition's place is a condition with no test: S20&!FL means "
              "S20 and FL; for \"and not\" write S20!FL"};
    case '(':
      return {kNoTest, "groups do not nest: the rest of the group is this one condition"};
    default:
      break;
  }
  const std::string shown(condition);
  return {kNoTest, shown + " is no condition: it counts as true"};
}

void ReportCondition(const text::ShortString& condition, const ConferenceLookup& conference,
                     Report* report) {
  report->Add({Piped("|15Inclusion condition |08(RunConfig line 1): |11"),
               Literal(condition.empty() ? "(empty)" : "\"" + condition.str() + "\"")});
  WarnAboutWords(condition, report);
  text::ShortString w = text::RemoveChar(text::UpperCase(condition), ' ');
  if (w.view().find('^') != std::string_view::npos) {
    report->Add(
        {Piped("  |03holds ^: every user who is not excluded is ranked; nothing else "
               "is tested")});
    return;
  }
  if (w.view().find('%') != std::string_view::npos) {
    report->Add({Piped("  |03holds %: nobody is ranked; nothing else is tested")});
    report->Warning({Piped("% anywhere in the condition ranks nobody")}, 2);
    return;
  }
  if (w.empty()) {
    report->Add({Piped("  |03empty: every user who is not excluded is ranked")});
    return;
  }
  report->Add({Piped("  |03read strictly left to right, no precedence; & and, | or, ! and not:")});
  while (!w.empty()) {
    text::ShortString token;
    acs::NextAcsToken(&w, &token);
    ReportToken(token, /*groups_allowed=*/true, 2, conference, report);
  }
}

}  // namespace driver
