#include "bulletin/expand.h"

#include <cstddef>
#include <cstdlib>

#include "bbsdata/fields.h"
#include "bbsdata/userfile.h"
#include "stats/rank.h"
#include "text/text.h"

namespace bulletin {

namespace {

constexpr std::size_t kCodeLength = 5;
constexpr std::size_t kWidthLength = 3;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The text of a field of CurrentUser, or false when the letter names none.
bool FieldText(std::uint8_t field, text::ShortString* value) {
  const bbsdata::UserRecordBytes& user = bbsdata::Board().CurrentUser;
  switch (field) {
    case 'N':
      *value = text::NameCase(bbsdata::Name(user));
      return true;
    case 'M':
      *value = text::NameCase(bbsdata::SecondName(user));
      return true;
    case 'P':
      *value = text::IntToStr(bbsdata::StatP(user));
      return true;
    case 'C':
      *value = text::IntToStr(bbsdata::StatC(user));
      return true;
    case 'D':
      *value = text::IntToStr(bbsdata::StatD(user));
      return true;
    case 'U':
      *value = text::IntToStr(bbsdata::StatU(user));
      return true;
    case 'K':
      *value = text::IntToStr(bbsdata::StatK(user));
      return true;
    case 'J':
      *value = text::IntToStr(bbsdata::StatJ(user));
      return true;
    case 'S':
      *value = text::IntToStr(bbsdata::StatS(user));
      return true;
    case 'T':
      *value = RatioText(stats::Tables().RatioT);
      return true;
    case 'R':
      *value = RatioText(stats::Tables().RatioR);
      return true;
    case 'A':
      *value = RatioText(stats::Tables().RatioA);
      return true;
    case 'B':
      *value = RatioText(stats::Tables().RatioB);
      return true;
    default:
      return false;
  }
}

// Fits value to width w (w > 0 left-justified, w < 0 right-justified in -w
// cells, 0 unchanged) and inserts it in front of pos. Returns the position
// just behind the inserted text, or the end of a line that was cut at 255.
std::size_t InsertValue(text::ShortString& line, std::size_t pos, text::ShortString value, int w) {
  if (w > 0) value = text::PadRight(value, ' ', static_cast<std::int16_t>(w));
  if (w < 0) value = text::PadLeft(value, ' ', static_cast<std::int16_t>(-w));
  line.Insert(pos, value.view());
  std::size_t after = pos + value.size();
  return after < line.size() ? after : line.size();
}

// Replaces the code that starts at pos with its value. Returns where the scan
// goes on: behind the inserted value, so that user data (a caller named
// "~PN01") is copied literally and never read as codes; at pos itself when
// nothing was inserted. The scan thus only moves forward and always ends.
//
// A line shows one place's user in many codes: its record is read, and its
// ratios computed, once for all of them.
struct LineUser {
  // The user number that the line's codes loaded last (0 when none, or when
  // the last one cleared the user).
  std::uint32_t number = 0;
  // Whether the ratios are CurrentUser's since this line last changed it.
  bool ratios_computed = false;
};

std::size_t ExpandCode(text::ShortString& line, std::size_t pos, LineUser* line_user) {
  const std::uint8_t table_letter = line[pos + 1];
  const std::uint8_t field_letter = line[pos + 2];
  const std::uint8_t tens = line[pos + 3];
  const std::uint8_t ones = line[pos + 4];
  line.Erase(pos, kCodeLength);
  // Two digits, as nearly every code has, need no general number read.
  std::int32_t place;
  if (IsDigit(tens) && IsDigit(ones)) {
    place = (tens - '0') * 10 + (ones - '0');
  } else {
    text::ShortString place_text;
    place_text.push_back(tens);
    place_text.push_back(ones);
    place = text::StrToIntDef(place_text);
  }

  int w = 0;
  if (line.size() >= pos + kWidthLength && (line[pos] == '{' || line[pos] == '}') &&
      IsDigit(line[pos + 1]) && IsDigit(line[pos + 2])) {
    w = (line[pos + 1] - '0') * 10 + (line[pos + 2] - '0');
    if (line[pos] == '}') w = -w;
    line.Erase(pos, kWidthLength);
  }

  if (const stats::RankTable* table = stats::TableForLetter(table_letter)) {
    // A place outside 01-51 names no slot: it shows the empty user, as an
    // empty slot does, instead of reading outside the table.
    std::uint32_t number = 0;
    if (place >= 1 && place <= stats::kOverflowSlot) number = table->slots[place].user;
    if (number == 0 || number != line_user->number) {
      bbsdata::LoadUserByNumber(number);
      line_user->number = number;
      line_user->ratios_computed = false;
    }
  }
  if (!line_user->ratios_computed) {
    stats::ComputeRatios();
    line_user->ratios_computed = true;
  }

  text::ShortString value;
  if (!FieldText(field_letter, &value)) return pos;
  return InsertValue(line, pos, value, w);
}

}  // namespace

text::ShortString ExpandLine(const text::ShortString& line) {
  text::ShortString s = line;
  std::size_t pos = 0;
  LineUser line_user;
  while (pos < s.size()) {
    // A "~" needs four characters behind it to start a code.
    if (s[pos] == '~' && s.size() - pos >= kCodeLength) {
      pos = ExpandCode(s, pos, &line_user);
    } else {
      ++pos;
    }
  }
  return s;
}

text::ShortString RatioText(std::int32_t ratio) {
  // A negative ratio is written with one sign in front ("-1.50", "-0.05"),
  // not with the sign repeated in the hundredths ("-1.-50", "0.-5").
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(ratio));
  text::ShortString s = ratio < 0 ? "-" : "";
  s += text::IntToStr(static_cast<std::int32_t>(magnitude / 100));
  s.push_back('.');
  const auto hundredths = static_cast<std::uint8_t>(magnitude % 100);
  s.push_back(static_cast<std::uint8_t>('0' + hundredths / 10));
  s.push_back(static_cast<std::uint8_t>('0' + hundredths % 10));
  return s;
}

}  // namespace bulletin
