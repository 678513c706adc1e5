#include "acs/acs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "acs/acs_tests.h"
#include "acs/conference_file.h"
#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "bbsdata/sysfile.h"
#include "text/text.h"

namespace acs {
namespace {

using text::ShortString;

bool IsOperator(std::uint8_t c) { return c == '&' || c == '|' || c == '!'; }

// Letters whose argument is exactly the one character after them.
bool TakesOneCharacter(std::uint8_t letter) {
  return std::string_view("CEFGJMORVZ").find(static_cast<char>(letter)) != std::string_view::npos;
}

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

bool Contains(const ShortString& s, char c) { return s.view().find(c) != std::string_view::npos; }

// Folds one token into the running value, strictly left to right. The
// operand is computed only when the operator needs it, so a skipped
// condition runs no test and reads no file. A token that is an operator
// alone (the text ended in one) has no condition and leaves the value as it
// is. With groups_allowed false (inside a group) a "(" is an ordinary
// condition character.
void CombineToken(const ShortString& token, bool groups_allowed, bool* value) {
  if (token.size() < 2) return;
  std::uint8_t op = token[0];
  bool needed = (op == '|') ? !*value : *value;
  if (!needed) return;

  bool operand;
  if (groups_allowed && token[1] == '(') {
    // Operator and "(" in front, the closing ")" (or, when the group was
    // never closed, the text's last character) behind.
    ShortString inside;
    if (token.size() > 3) inside = ShortString(token.view().substr(2, token.size() - 3));
    operand = AcsGroupOk(inside);
  } else {
    operand = AcsTest(ShortString(token.view().substr(1)));
  }

  if (op == '|') {
    *value = *value || operand;
  } else if (op == '!') {
    *value = *value && !operand;
  } else {
    *value = *value && operand;
  }
}

// Conferences whose EntryAcs is being evaluated right now, by entry ("@" is
// 0). A conference condition that comes back to one of them would never end;
// it yields false instead. With 27 entries this also bounds the nesting.
std::array<bool, bbsdata::kConferenceEntries> conference_in_progress{};

// Marks a conference as in progress for one evaluation; the mark goes even
// when the evaluation is left early.
class ConferenceInProgress {
 public:
  explicit ConferenceInProgress(std::size_t entry) : entry_(entry) {
    conference_in_progress[entry_] = true;
  }
  ~ConferenceInProgress() { conference_in_progress[entry_] = false; }
  ConferenceInProgress(const ConferenceInProgress&) = delete;
  ConferenceInProgress& operator=(const ConferenceInProgress&) = delete;

 private:
  std::size_t entry_;
};

}  // namespace

bool AcsOk(ShortString s) {
  ShortString w = text::RemoveChar(text::UpperCase(s), ' ');
  if (Contains(w, '^')) return true;
  if (Contains(w, '%')) return false;

  bool value = true;
  ShortString token;
  while (!w.empty()) {
    NextAcsToken(&w, &token);
    CombineToken(token, /*groups_allowed=*/true, &value);
  }
  return value;
}

bool AcsGroupOk(ShortString inside) {
  bool value = true;
  ShortString token;
  while (!inside.empty()) {
    NextAcsToken(&inside, &token);
    CombineToken(token, /*groups_allowed=*/false, &value);
  }
  return value;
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

bool AcsTest(const ShortString& condition) {
  if (condition.empty()) return true;
  switch (condition[0]) {
    case 'A':
      return AcsTestA(condition);
    case 'C':
      return ConferenceOk(condition);
    case 'D':
      return AcsTestD(condition);
    case 'E':
      return AcsTestE(condition);
    case 'F':
      return AcsTestF(condition);
    case 'G':
      return AcsTestG(condition);
    case 'K':
      return AcsTestK(condition);
    case 'L':
      return AcsTestL(condition);
    case 'R':
      return AcsTestR(condition);
    case 'S':
      return AcsTestS(condition);
    case 'T':
      return AcsTestT(condition);
    case 'U':
      return AcsTestU(condition);
    case 'X':
      return AcsTestX(condition);
    case 'Y':
      return AcsTestY(condition);
    default:
      break;
  }
  if (condition == std::string_view("ZZ")) return AcsTestZZ(condition);
  if (condition == std::string_view("JJ")) return AcsTestJJ(condition);
  if (condition == std::string_view("VV")) return AcsTestVV(condition);
  return true;  // letters without a test
}

bool ConferenceOk(const ShortString& condition) {
  ShortString name = bbsdata::DataDir(bbsdata::SystemRecord) + "CONFRENC.DAT";
  bbsdata::ConferenceRecordBytes record;
  if (!ReadConferenceRecord(name, &record)) return true;  // no conference file

  // The record holds entries for "@" to "Z" only; a C without a letter, or
  // with one outside that range, names no conference and is not met. The
  // file has been read all the same, so its failures stop the run exactly
  // as for any other C.
  if (condition.size() < 2) return false;
  std::uint8_t letter = condition[1];
  if (letter < '@' || letter > 'Z') return false;

  std::size_t entry = static_cast<std::size_t>(letter - '@');
  // A conference that leads back to itself, directly or through others,
  // is not met: followed literally it would never end.
  if (conference_in_progress[entry]) return false;
  ConferenceInProgress mark(entry);
  return AcsOk(bbsdata::EntryAcs(record, letter));
}

}  // namespace acs
