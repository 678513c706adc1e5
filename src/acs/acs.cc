#include "acs/acs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// The inside of a group token: operator and "(" in front, the closing ")"
// (or, when the group was never closed, the text's last character) behind.
ShortString GroupInside(std::string_view token) {
  if (token.size() <= 3) return ShortString();
  return ShortString(token.substr(2, token.size() - 3));
}

// A token's operand: the inside of a group, else the condition text.
ShortString OperandOf(std::string_view token, bool groups_allowed) {
  if (groups_allowed && token[1] == '(') return GroupInside(token);
  return ShortString(token.substr(1));
}

// `prepared`, when not null, is OperandOf(token, groups_allowed) made
// beforehand.
void CombineToken(std::string_view token, const ShortString* prepared, bool groups_allowed,
                  bool* value) {
  if (token.size() < 2) return;
  std::uint8_t op = static_cast<std::uint8_t>(token[0]);
  bool needed = (op == '|') ? !*value : *value;
  if (!needed) return;

  // (Spelt out: "prepared ? *prepared : made" would copy *prepared.)
  bool operand;
  if (groups_allowed && token[1] == '(') {
    operand = prepared != nullptr ? AcsGroupOk(*prepared) : AcsGroupOk(GroupInside(token));
  } else {
    operand = prepared != nullptr ? AcsTest(*prepared) : AcsTest(ShortString(token.substr(1)));
  }

  if (op == '|') {
    *value = *value || operand;
  } else if (op == '!') {
    *value = *value && !operand;
  } else {
    *value = *value && operand;
  }
}

// A condition string made ready for evaluation: for AcsOk normalised and
// checked for the "^" and "%" markers, then (for AcsOk and for a group's
// inside alike) cut into its tokens by NextAcsToken. That work depends on
// the text alone, yet the statistics pass asks the same inclusion condition
// (and the same conference conditions) for every user of the board; so the
// result is kept for the last few strings, and a user costs only the tests.
struct PreparedAcs {
  enum class Marker : std::uint8_t { kNone, kTrue, kFalse };
  bool ready = false;      // prepared from key
  ShortString key;         // the text as passed in
  bool top_level = false;  // an AcsOk text, or the inside of a group
  Marker marker = Marker::kNone;
  int pins = 0;  // evaluations of this text under way (it must stay put)
  // Token i is text[start[i], start[i + 1]). Every token takes at least one
  // character of the text, and adds at most the "&" put in front of it.
  std::uint16_t count = 0;
  std::array<std::uint16_t, ShortString::kCapacity + 2> start;
  std::array<char, 2 * ShortString::kCapacity + 2> text;
  // The operands of the first tokens, ready to be handed to the tests.
  static constexpr std::size_t kOperandsKept = 8;
  std::array<ShortString, kOperandsKept> operands;

  std::string_view Token(std::size_t i) const {
    return std::string_view(text.data() + start[i], start[i + 1] - start[i]);
  }
};

void Prepare(const ShortString& s, bool top_level, PreparedAcs* p) {
  p->ready = true;
  p->key = s;
  p->top_level = top_level;
  p->marker = PreparedAcs::Marker::kNone;
  p->count = 0;
  p->start[0] = 0;
  ShortString w = s;
  if (top_level) {
    w = text::RemoveChar(text::UpperCase(s), ' ');
    if (Contains(w, '^')) {
      p->marker = PreparedAcs::Marker::kTrue;
      return;
    }
    if (Contains(w, '%')) {
      p->marker = PreparedAcs::Marker::kFalse;
      return;
    }
  }
  ShortString token;
  std::size_t used = 0;
  while (!w.empty()) {
    NextAcsToken(&w, &token);
    std::memcpy(p->text.data() + used, token.data(), token.size());
    used += token.size();
    if (p->count < PreparedAcs::kOperandsKept && token.size() >= 2) {
      p->operands[p->count] = OperandOf(token.view(), /*groups_allowed=*/top_level);
    }
    p->start[++p->count] = static_cast<std::uint16_t>(used);
  }
}

constexpr std::size_t kPreparedKept = 8;
std::array<PreparedAcs, kPreparedKept> prepared_kept;
std::size_t next_to_replace = 0;

// The kept preparation of s, made now if it is not kept yet; null when
// every kept one is being walked by an evaluation further up (and so must
// not be replaced).
PreparedAcs* PreparedFor(const ShortString& s, bool top_level) {
  for (PreparedAcs& p : prepared_kept) {
    if (p.ready && p.top_level == top_level && p.key == s) return &p;
  }
  for (std::size_t tried = 0; tried < kPreparedKept; ++tried) {
    PreparedAcs& p = prepared_kept[next_to_replace];
    next_to_replace = (next_to_replace + 1) % kPreparedKept;
    if (p.pins == 0) {
      Prepare(s, top_level, &p);
      return &p;
    }
  }
  return nullptr;
}

// Evaluates a prepared text: its tokens folded in from the left.
bool Evaluate(PreparedAcs& p, bool groups_allowed) {
  // A group's text is prepared for AcsGroupOk only, an AcsOk text for AcsOk.
  if (p.marker == PreparedAcs::Marker::kTrue) return true;
  if (p.marker == PreparedAcs::Marker::kFalse) return false;
  ++p.pins;
  struct Unpin {
    PreparedAcs& p;
    ~Unpin() { --p.pins; }
  } unpin{p};
  bool value = true;
  for (std::size_t i = 0; i < p.count; ++i) {
    const ShortString* operand = i < PreparedAcs::kOperandsKept ? &p.operands[i] : nullptr;
    CombineToken(p.Token(i), operand, groups_allowed, &value);
  }
  return value;
}

// For a text that finds no room among the kept ones: prepared just for
// this evaluation.
bool EvaluateUnkept(const ShortString& s, bool top_level) {
  PreparedAcs p;
  Prepare(s, top_level, &p);
  return Evaluate(p, top_level);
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

bool AcsOk(const ShortString& s) {
  if (PreparedAcs* p = PreparedFor(s, /*top_level=*/true)) return Evaluate(*p, true);
  return EvaluateUnkept(s, /*top_level=*/true);
}

bool AcsGroupOk(const ShortString& inside) {
  if (PreparedAcs* p = PreparedFor(inside, /*top_level=*/false)) return Evaluate(*p, false);
  return EvaluateUnkept(inside, /*top_level=*/false);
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
  const bbsdata::ConferenceRecordBytes* record = ConferenceRecordOfRun();
  if (record == nullptr) return true;  // no conference file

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
  return AcsOk(bbsdata::EntryAcs(*record, letter));
}

}  // namespace acs
