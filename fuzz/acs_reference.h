// A straightforward reading of the condition language, for the fuzz target
// to hold the compiled evaluation against: texts are cut and tested as
// strings, one step of the rules at a time, with nothing made ready
// beforehand. Every conference condition is evaluated afresh, keeping
// nothing; one met again while it is being evaluated is false.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "acs/calendar.h"
#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "platform/host.h"
#include "support/letter_flags.h"
#include "text/text.h"

namespace fuzz {

// A reading of CONFRENC.DAT that stops the run (short file).
struct ReferenceStop {};
// More conference evaluations than the budget allows: a cycle-rich board
// whose literal reading is too long for one fuzz input.
struct ReferenceTooLong {};

// AcsOk prepares a text, Combine walks it token by token, and Test answers one token, going back
// through Conference to AcsOk for an entry's own text. User, system record and clock are read from
// the shared state at each call, so a caller sets them first. After a throw the entries being
// evaluated stay marked, so a new reading needs a new object.
class ReferenceAcs {
 public:
  // conference_file: the file's bytes, or nullopt when there is none.
  // budget: conference evaluations left, shared by the readings of one input.
  ReferenceAcs(std::optional<std::string_view> conference_file, long* budget)
      : file_(conference_file), budget_(budget) {}

  // Also called for each conference entry, so a '^' or '%' inside an entry settles that entry
  // alone, not the condition that names it.
  bool AcsOk(std::string_view s) {
    std::string w;
    for (char c : s) {
      if (c == ' ') continue;
      w.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    // '^' is looked for first and wins wherever it stands: "S10%^" is true.
    if (w.find('^') != std::string::npos) return true;
    if (w.find('%') != std::string::npos) return false;
    return Combine(w, /*groups=*/true);
  }

 private:
  static bool IsOperator(char c) { return c == '&' || c == '|' || c == '!'; }

  // Cuts the next token off w.
  static std::string NextToken(std::string& w) {
    // Requires a non-empty w. A missing operator means '&', so "S10GF" reads as "&S10" and "&GF".
    // A text of 255 characters loses its last one to the insertion.
    if (!IsOperator(w[0])) {
      w.insert(w.begin(), '&');
      if (w.size() > 255) w.resize(255);
    }
    std::size_t length = 1;
    if (w.size() >= 2) {
      const char second = w[1];
      if (second == '(') {
        // The first ')' ends the group, so parentheses do not nest; without one, the group takes
        // the rest of the text.
        const std::size_t close = w.find(')');
        // These letters take exactly one character as argument, whatever it is; the others take
        // the digits that follow, perhaps none.
        length = close == std::string::npos ? w.size() : close + 1;
      } else if (std::string_view("CEFGJMORVZ").find(second) != std::string_view::npos) {
        length = w.size() < 3 ? w.size() : 3;
      } else {
        length = 2;
        while (length < w.size() && w[length] >= '0' && w[length] <= '9') ++length;
      }
    }
    std::string token = w.substr(0, length);
    w.erase(0, length);
    return token;
  }

  // Works strictly left to right, without precedence. "S10|GF&GM" for a woman of level 10: S10 is
  // true, GF is skipped, GM makes it false. As the value starts true, a leading '|' operand is
  // never tested.
  bool Combine(std::string w, bool groups) {
    bool value = true;
    while (!w.empty()) {
      const std::string token = NextToken(w);
      if (token.size() < 2) continue;  // an operator alone
      const char op = token[0];
      // Skipping matters beyond speed: an operand that names a conference would spend budget or
      // might throw.
      if (op == '|' ? value : !value) continue;  // not needed: not evaluated
      bool operand;
      if (groups && token[1] == '(') {
        operand = Combine(token.size() > 3 ? token.substr(2, token.size() - 3) : "", false);
      } else {
        operand = Test(token.substr(1));
      }
      if (op == '|') value = value || operand;
      if (op == '!') value = value && !operand;
      if (op == '&') value = value && operand;
    }
    return value;
  }

  // -1 when the argument does not read as a number.
  static std::int32_t Number(const std::string& condition) {
    return text::StrToIntDef(text::ShortString(std::string_view(condition).substr(1)));
  }

  static bool Bit(int element) {
    return bbsdata::FlagSetBit(bbsdata::Board().CurrentUser, element);
  }

  bool Test(const std::string& c) {
    const bbsdata::UserRecordBytes& u = bbsdata::Board().CurrentUser;
    const std::int32_t n = Number(c);
    const std::uint16_t n16 = static_cast<std::uint16_t>(n);
    const bool has_char = c.size() >= 2;
    const std::uint8_t ch = has_char ? static_cast<std::uint8_t>(c[1]) : 0;
    // Must come before the switch, where Z falls to the default and is true. Cross-multiplying
    // avoids a division: with a ratio of 50 and StatC 10, StatP must be at least 5.
    if (c == "ZZ") {
      const std::int64_t t = bbsdata::LevelRatio(bbsdata::Board().SystemRecord, bbsdata::LevelS(u));
      if (bbsdata::StatC(u) == 0) return t <= 0;
      return 100 * std::int64_t{bbsdata::StatP(u)} >= t * bbsdata::StatC(u);
    }
    if (c == "JJ") return Bit(14);
    if (c == "VV") return true;
    switch (c[0]) {
      case 'A': {
        const std::string date = bbsdata::BirthDate(u).str();
        auto part = [&date](std::size_t first, std::size_t count) {
          const std::string digits = first < date.size() ? date.substr(first, count) : "";
          return static_cast<std::uint16_t>(text::StrToIntDef(text::ShortString(digits)));
        };
        const std::uint16_t month = part(0, 2), day = part(3, 2);
        const std::uint16_t year = static_cast<std::uint16_t>(text::StrToIntDef(
            text::ShortString("19" + (6 < date.size() ? date.substr(6, 2) : ""))));
        const platform::Date today = platform::Time().Today();
        // Unsigned 16-bit arithmetic wraps: birth year 1999 in 1990 gives 65527, which passes A18.
        // A has no test for -1, so a missing number asks for 65535.
        std::uint16_t age =
            static_cast<std::uint16_t>(static_cast<std::uint16_t>(today.year) - year);
        const std::uint16_t now_month = static_cast<std::uint16_t>(today.month);
        const std::uint16_t now_day = static_cast<std::uint16_t>(today.day);
        if (now_month < month || (now_month == month && now_day < day)) --age;
        return age >= n16;
      }
      case 'C':
        return Conference(c);
      case 'D':
        return n != -1 && bbsdata::LevelD(u) >= n16;
      case 'E':
        if (!has_char) return false;
        return (ch == 'A' && Bit(15)) || (ch == 'V' && Bit(12)) || (ch == 'N' && Bit(10));
      case 'F':
        return has_char && testsupport::LetterFlag(u, ch);
      case 'G':
        // Any argument but F asks for M.
        return has_char && bbsdata::Sex(u) == (ch == 'F' ? 'F' : 'M');
      case 'K':
        return n != -1 && bbsdata::ValueK(u) == n16;
      case 'L':
        return n != -1 && bbsdata::ValueL(u) == n16;
      case 'R': {
        if (!has_char) return false;
        const std::string_view letters = "LCVUA*PEKM";
        const std::size_t at = letters.find(static_cast<char>(ch));
        // The position in the string is the flag number: L is 0, A is 4, M is 9.
        if (at != std::string_view::npos) return Bit(static_cast<int>(at));
        if (ch >= '1' && ch <= '4') return Bit(20 + (ch - '1'));
        return false;
      }
      case 'S':
        // Only the low 8 bits of the number count: S300 asks for level 44, and S256 lets every
        // level pass.
        return n != -1 && bbsdata::LevelS(u) >= static_cast<std::uint8_t>(n);
      case 'T':
        // The number is taken as signed 16-bit, so T40000 compares with -25536.
        return n != -1 && bbsdata::ValueT(u) >= static_cast<std::int16_t>(n16);
      case 'U':
        return n != -1 && bbsdata::Board().UserIndex == static_cast<std::int16_t>(n16);
      case 'X': {
        if (n == -1) return false;
        const platform::Date t = platform::Time().Today();
        const std::int32_t today = acs::DaysSince1970(static_cast<std::int16_t>(t.year),
                                                      static_cast<std::int16_t>(t.month),
                                                      static_cast<std::int16_t>(t.day));
        // Whole days left: with today as day 20000, X30 needs TimeX in day 20030 or later.
        return bbsdata::TimeX(u) / 86400 - today >= static_cast<std::int16_t>(n16);
      }
      case 'Y': {
        if (n == -1) return false;
        const platform::TimeOfDay now = platform::Time().Now();
        // Minutes since midnight: Y1320 is true from 22:00 until midnight.
        return 60 * now.hour + now.minute >= n16;
      }
      default:
        return true;
    }
  }

  // The order of the checks counts: without a file even a bad letter is true, and a short file
  // throws before the letter is looked at.
  bool Conference(const std::string& c) {
    if (!file_) return true;
    if (file_->size() < bbsdata::kConferenceRecordSize) throw ReferenceStop{};
    if (c.size() < 2 || c[1] < '@' || c[1] > 'Z') return false;
    const std::size_t entry = static_cast<std::size_t>(c[1] - '@');
    // An answer depends on where the reading began, so none can be kept. With A as "!CB" and B as
    // "CA", asking CA finds B false and A true, yet asking CB finds B true.
    if (in_progress_[entry]) return false;
    if (--*budget_ < 0) throw ReferenceTooLong{};
    // Marks only the path now being evaluated; cleared below, so an entry named twice side by side
    // is evaluated twice.
    in_progress_[entry] = true;
    bbsdata::ConferenceRecordBytes record;
    std::copy_n(file_->begin(), record.size(), record.begin());
    const bool answer = AcsOk(bbsdata::EntryAcs(record, static_cast<std::uint8_t>(c[1])).view());
    in_progress_[entry] = false;
    return answer;
  }

  std::optional<std::string_view> file_;
  // Borrowed from the caller and counted down in place, so it must outlive this object, as must
  // the bytes behind file_.
  long* budget_;
  std::array<bool, bbsdata::kConferenceEntries> in_progress_{};
};

}  // namespace fuzz
