/*
 * Turns a text description of a board into the bytes of its system, user and conference files, and
 * writes them to a directory. ParseBoard gives each line to a Parser, whose current section
 * chooses the function that stores the field. System and conference fields go straight into the
 * board, while user records are collected apart. Finish then joins those records, appends the
 * random ones, and last applies what was said about whole files. Parsing stops at the first error,
 * with a text that says why. The functions at the end read records back out of a board.
 */
#include "boardwriter/boardwriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <utility>

#include "bbsdata/fields.h"

namespace boardwriter {

namespace bd = bbsdata;
namespace uo = bbsdata::user_offset;

namespace {

// Description sizes and offsets stay below this, so a typo cannot ask for an
// absurd allocation.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 31;
// The characters of one conference entry (62 bytes less the length byte).
constexpr std::size_t kEntryAcsCapacity = bd::kConferenceEntrySize - 1;

// ---------------------------------------------------------------- values --

struct Token {
  std::string text;
  // Tells the string "FF" (two characters) from the bare word FF (one byte) in ParseBytes. Only a
  // quoted token can have an empty text, since a bare word starts with at least one character.
  bool quoted = false;
};

// Folds A to Z only and does not ask the locale, so bytes from 80h up stay as they are and names
// compare the same everywhere.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// The digit's value, or -1 for any other character. Callers test for the -1 before they calculate
// with the result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The carriage return counts as space because ParseBoard cuts lines at the line feed only: in a
// file with CR LF ends, each line still carries its CR.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The line without its "#" comment; a "#" inside a quoted string is text.
std::string_view StripComment(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted && c == '\\') {
      // Skips the escaped character, so the \" in "a\"#b" does not close the string and the #
      // after it stays text. The escapes themselves are decoded later, in Tokenize.
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == '#' && !quoted) {
      return line.substr(0, i);
    }
  }
  return line;
}

// Splits a value into bare words and quoted strings (escapes \\, \" and
// \xNN decoded).
bool Tokenize(std::string_view value, std::vector<Token>* tokens, std::string* why) {
  // A quote ends a bare word and a word may follow a closing quote directly, so 0D"ab"0A gives
  // three tokens. An empty value gives no tokens and is no error here; each field decides what
  // that means.
  std::size_t i = 0;
  while (i < value.size()) {
    if (IsSpace(value[i])) {
      ++i;
      continue;
    }
    Token token;
    if (value[i] == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < value.size()) {
        char c = value[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          token.text.push_back(c);
          continue;
        }
        // A backslash as the very last character leaves closed false, so it is reported as a
        // string without its closing quote.
        if (i >= value.size()) break;
        char e = value[i++];
        if (e == '\\' || e == '"') {
          token.text.push_back(e);
        } else if (e == 'x' && i + 1 < value.size() && HexDigit(value[i]) >= 0 &&
                   HexDigit(value[i + 1]) >= 0) {
          // Exactly two digits are taken: \x9a gives 9 * 16 + 10 = 154, and a third digit would be
          // ordinary text. With fewer than two, as in \x4, the escape is refused as unknown.
          token.text.push_back(static_cast<char>(HexDigit(value[i]) * 16 + HexDigit(value[i + 1])));
          i += 2;
        } else {
          *why = std::string("unknown escape \\") + e + " in a string (use \\\\, \\\" or \\xNN)";
          return false;
        }
      }
      if (!closed) {
        *why = "a string without its closing quote";
        return false;
      }
    } else {
      while (i < value.size() && !IsSpace(value[i]) && value[i] != '"') {
        token.text.push_back(value[i++]);
      }
    }
    tokens->push_back(std::move(token));
  }
  return true;
}

// A decimal integer (optional sign) or a 0x hexadecimal bit pattern.
std::optional<std::int64_t> ParseInteger(std::string_view s, bool* hex) {
  *hex = false;
  // A lone "0x" does not get in here and fails below, where x is no decimal digit. A sign before
  // 0x fails the same way, so a hexadecimal value is never negative.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    *hex = true;
    s.remove_prefix(2);
    // Fifteen digits are 60 bits, which fit a signed 64-bit number without reaching the sign.
    // Leading zeros count towards the length too.
    if (s.size() > 15) return std::nullopt;
    std::int64_t v = 0;
    for (char c : s) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      v = v * 16 + d;
    }
    return v;
  }
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Eighteen digits stay below 10^18, and a signed 64-bit number goes past 9 * 10^18, so the sum
  // below cannot overflow and needs no check at each digit.
  if (s.empty() || s.size() > 18) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return negative ? -v : v;
}

// An integer for a field of `bits` bits: decimal within [min, max], or a hex
// bit pattern that fits the width (so 0xFFFF is -1 in a signed 16 field).
bool ParseField(std::string_view s, std::int64_t min, std::int64_t max, int bits,
                std::int64_t* value, std::string* why) {
  bool hex = false;
  std::optional<std::int64_t> v = ParseInteger(s, &hex);
  if (!v) {
    *why = "'" + std::string(s) + "' is not a number";
    return false;
  }
  // The limits min and max hold for decimal input, while a hexadecimal value is only measured
  // against the width. In 16 bits 0xFFFF passes as 65535, whose two bytes are those of -1, and
  // 0x10000 is refused. ParseOffset and ParseFlagElement have narrower ranges than their width and
  // so check the result once more.
  if (hex ? (*v >> bits) != 0 : (*v < min || *v > max)) {
    *why =
        std::string(s) + " is out of range " + std::to_string(min) + " to " + std::to_string(max);
    return false;
  }
  *value = *v;
  return true;
}

bool ParseOffset(std::string_view s, std::uint64_t limit, std::uint64_t* offset, std::string* why) {
  std::int64_t v = 0;
  if (!ParseField(s, 0, static_cast<std::int64_t>(limit) - 1, 62, &v, why)) return false;
  // Catches hexadecimal offsets, which 62 bits let through. With a limit of 1567, decimal 1567 is
  // refused above, but 0x61F, the same number, gets as far as this line.
  if (static_cast<std::uint64_t>(v) >= limit) {
    *why = "offset " + std::string(s) + " is out of range (below " + std::to_string(limit) + ")";
    return false;
  }
  *offset = static_cast<std::uint64_t>(v);
  return true;
}

bool ParseYesNo(const std::vector<Token>& tokens, bool* value, std::string* why) {
  // Exactly one word is accepted, in any case, and quotes around it make no difference. An empty
  // value is an error, not a no.
  if (tokens.size() == 1) {
    const std::string& t = tokens[0].text;
    if (SameName(t, "yes") || SameName(t, "true") || t == "1") {
      *value = true;
      return true;
    }
    if (SameName(t, "no") || SameName(t, "false") || t == "0") {
      *value = false;
      return true;
    }
  }
  *why = "expected yes or no";
  return false;
}

// Raw bytes: hex pairs ("FF", "0a") and quoted strings, concatenated.
bool ParseBytes(const std::vector<Token>& tokens, std::vector<std::uint8_t>* bytes,
                std::string* why) {
  // Walks the tokens in order and appends to *bytes, so 02 "ab" FF gives the four bytes 02 61 62
  // FF. A single digit is allowed and means the low half: A is 0Ah.
  for (const Token& t : tokens) {
    if (t.quoted) {
      bytes->insert(bytes->end(), t.text.begin(), t.text.end());
      continue;
    }
    if (t.text.size() > 2 || HexDigit(t.text[0]) < 0 ||
        (t.text.size() == 2 && HexDigit(t.text[1]) < 0)) {
      *why = "'" + t.text + "' is not a hex byte (write bytes as 00 to FF)";
      return false;
    }
    int v = HexDigit(t.text[0]);
    if (t.text.size() == 2) v = v * 16 + HexDigit(t.text[1]);
    bytes->push_back(static_cast<std::uint8_t>(v));
  }
  // Reached with nothing after the equals sign, and also when the only tokens were empty strings.
  if (bytes->empty()) {
    *why = "no bytes given";
    return false;
  }
  return true;
}

// The one text of a string field: a quoted string, or one bare word.
bool ParseText(const std::vector<Token>& tokens, std::size_t capacity, std::string* text,
               std::string* why) {
  // Nothing after the equals sign means an empty string, so "Name =" clears the field. Callers
  // that need at least one character test for it themselves.
  if (tokens.empty()) {
    text->clear();
    return true;
  }
  if (tokens.size() != 1) {
    *why = "expected one string (put text with spaces in double quotes)";
    return false;
  }
  // The length is taken after the escapes are decoded: "\x41b" counts as two characters.
  if (tokens[0].text.size() > capacity) {
    *why = "the text is " + std::to_string(tokens[0].text.size()) + " characters, more than the " +
           std::to_string(capacity) +
           " of the field (use Raw for a length byte that reaches past it)";
    return false;
  }
  *text = tokens[0].text;
  return true;
}

bool ParseOneInteger(const std::vector<Token>& tokens, std::int64_t min, std::int64_t max, int bits,
                     std::int64_t* value, std::string* why) {
  // A number in quotes is refused, so that a mistaken string does not pass for a value.
  if (tokens.size() != 1 || tokens[0].quoted) {
    *why = "expected one number";
    return false;
  }
  return ParseField(tokens[0].text, min, max, bits, value, why);
}

// ------------------------------------------------------------ file parts --

// What a section says about its whole file, applied after its records:
// first Size (truncate or extend with zeros), then the Raw writes (which
// extend the file when they reach past its end).
struct FileOptions {
  // Without a Size line this stays empty and the file keeps the length its records give it. A size
  // of 0 is a different thing and empties the file.
  std::optional<std::uint64_t> size;
  // Pairs of file offset and bytes, in the order of the description. Where two writes overlap, the
  // later one wins.
  std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> raw;
  bool present = true;
};

void ApplyFileOptions(const FileOptions& options, BoardFile* file) {
  if (options.size) file->bytes.resize(*options.size, 0);
  for (const auto& [offset, bytes] : options.raw) {
    // A write past the end first fills the gap with zeros. On a 100-byte file, two bytes at offset
    // 112 make it 114 long, with zeros from 100 to 111. For the same reason a Raw write can extend
    // a file that Size has just cut.
    if (offset + bytes.size() > file->bytes.size()) file->bytes.resize(offset + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(),
              file->bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  file->present = options.present;
}

// A FlagSet element by the name of the condition that tests it (RL, JJ:
// bd::kFlagConditions) or number 0-23.
bool ParseFlagElement(std::string_view s, int* element, std::string* why) {
  for (const bd::FlagCondition& f : bd::kFlagConditions) {
    // Two characters without a closing zero, which is why the view below is given its length.
    // Names are tried before numbers.
    const char name[] = {f.letter, f.argument};
    if (SameName(s, std::string_view(name, 2))) {
      *element = f.element;
      return true;
    }
  }
  std::int64_t v = 0;
  std::string ignored;
  // Five bits hold values up to 31, so 0x1F passes ParseField and only the test against 23 stops
  // it. ParseField's own message is dropped, because the text below also mentions the names that
  // would have been accepted.
  if (ParseField(s, 0, 23, 5, &v, &ignored) && v <= 23) {
    *element = static_cast<int>(v);
    return true;
  }
  *why =
      "'" + std::string(s) + "' is no FlagSet element (a condition name such as RL or JJ, or 0-23)";
  return false;
}

void SetFlag(bd::UserRecordBytes* u, int element, bool on) {
  // Elements are numbered from the lowest bit of the first byte: element 10 is bit 2 (mask 04h) of
  // the second byte. The other seven bits keep their values.
  std::uint8_t& byte = (*u)[uo::kFlagSet + element / 8];
  std::uint8_t bit = static_cast<std::uint8_t>(1u << (element % 8));
  byte = on ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}

// LetterFlags holds the characters "@" (64) to "_" (95); letters in either case.
bool ParseLetter(char c, std::uint8_t* code, std::string* why) {
  // Folding comes before the range test, so a small letter sets the same bit as its capital. The
  // character quoted in the message is the folded one.
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  auto u = static_cast<std::uint8_t>(c);
  if (!bd::InLetterFlagsRange(u)) {
    *why = std::string("'") + c + "' is not in LetterFlags (letters A to Z)";
    return false;
  }
  *code = u;
  return true;
}

void SetLetter(bd::UserRecordBytes* u, std::uint8_t code, bool on) {
  // The offset that comes back counts from the start of the user record, not from the start of the
  // letter flags, so it indexes the record directly.
  const bd::RecordBit bit = bd::LetterFlagBit(code);
  std::uint8_t& byte = (*u)[bit.offset];
  byte =
      on ? static_cast<std::uint8_t>(byte | bit.mask) : static_cast<std::uint8_t>(byte & ~bit.mask);
}

// ---------------------------------------------------------------- parser --

enum class Section { kNone, kSystem, kUser, kUserFile, kConference };

// Carries what has to last from one line to the next. A method that returns false has put the
// reason in *why, and the board may then be half changed; ParseBoard throws it away in that case.
struct Parser {
  Board board = EmptyBoard();
  // One record for each [user] header, the last being the one that fields go to. They are kept
  // apart from board.users until Finish, so that records can be added after [userfile] has been
  // read.
  std::vector<bd::UserRecordBytes> users;
  FileOptions system_options, user_options, conference_options;
  std::uint32_t random_users = 0;
  std::uint64_t random_seed = 0;
  // Chosen by the last header read. While it is kNone, a field is an error.
  Section section = Section::kNone;

  bool Line(std::string_view line, std::string* why);
  bool SystemField(std::string_view key, std::optional<std::string_view> index,
                   const std::vector<Token>& tokens, std::string* why);
  bool UserField(std::string_view key, std::optional<std::string_view> index,
                 const std::vector<Token>& tokens, std::string* why);
  bool UserFileField(std::string_view key, std::optional<std::string_view> index,
                     const std::vector<Token>& tokens, std::string* why);
  bool ConferenceField(std::string_view key, std::optional<std::string_view> index,
                       const std::vector<Token>& tokens, std::string* why);
  bool Finish(std::string* why);
};

// Size, Raw[offset] and Present, which every file section has.
bool FileField(std::string_view key, std::optional<std::string_view> index,
               const std::vector<Token>& tokens, FileOptions* options, bool* handled,
               std::string* why) {
  *handled = true;
  // There are three results: false for a known field with a bad value, true with *handled set for
  // a field stored, and true with *handled false for a key that is not known here. Size or Present
  // with an index falls into the last group, and the caller then reports an unknown field.
  if (SameName(key, "Size") && !index) {
    std::int64_t v = 0;
    if (!ParseOneInteger(tokens, 0, static_cast<std::int64_t>(kMaxFileBytes), 62, &v, why)) {
      return false;
    }
    options->size = static_cast<std::uint64_t>(v);
    return true;
  }
  if (SameName(key, "Present") && !index) return ParseYesNo(tokens, &options->present, why);
  if (SameName(key, "Raw")) {
    if (!index) {
      *why = "Raw needs an offset: Raw[0x177] = 02";
      return false;
    }
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
    if (!ParseOffset(*index, kMaxFileBytes, &offset, why) || !ParseBytes(tokens, &bytes, why)) {
      return false;
    }
    // The write is only noted here. It is carried out by ApplyFileOptions, when the file has its
    // records and its size.
    options->raw.emplace_back(offset, std::move(bytes));
    return true;
  }
  *handled = false;
  return true;
}

bool NoIndex(std::string_view key, std::optional<std::string_view> index, std::string* why) {
  if (!index) return true;
  *why = std::string(key) + " takes no index";
  return false;
}

bool Parser::SystemField(std::string_view key, std::optional<std::string_view> index,
                         const std::vector<Token>& tokens, std::string* why) {
  if (SameName(key, "DataDir")) {
    std::string text;
    if (!NoIndex(key, index, why) || !ParseText(tokens, 255, &text, why)) return false;
    if (!SetDataDir(&board, text)) {
      *why = "DataDir is longer than 255 characters";
      return false;
    }
    return true;
  }
  if (SameName(key, "LevelRatio")) {
    std::int64_t level = 0, value = 0;
    if (!index) {
      *why = "LevelRatio needs a level: LevelRatio[255] = -1";
      return false;
    }
    if (!ParseField(*index, 0, 255, 8, &level, why) ||
        !ParseOneInteger(tokens, -32768, 32767, 16, &value, why)) {
      return false;
    }
    // Two bytes for each level, so level 255 lies 510 bytes into the table. The cast keeps the low
    // 16 bits, which makes -1 the word FFFFh.
    bd::WriteU16(board.system.bytes.data(), bd::system_offset::kLevelRatio + 2 * level,
                 static_cast<std::uint16_t>(value));
    return true;
  }
  bool handled = false;
  if (!FileField(key, index, tokens, &system_options, &handled, why)) return false;
  if (!handled) *why = "[system] has no field '" + std::string(key) + "'";
  return handled;
}

bool Parser::UserField(std::string_view key, std::optional<std::string_view> index,
                       const std::vector<Token>& tokens, std::string* why) {
  // There is a last record whenever this runs: Line sets Section::kUser in the same step in which
  // it adds a record.
  bd::UserRecordBytes& u = users.back();
  struct StringField {
    const char* name;
    std::size_t offset;
    std::size_t capacity;
  };
  static constexpr StringField kStrings[] = {
      {"Name", uo::kName, uo::kNameCapacity},
      {"SecondName", uo::kSecondName, uo::kNameCapacity},
      {"BirthDate", uo::kBirthDate, 255},
  };
  for (const StringField& f : kStrings) {
    if (!SameName(key, f.name)) continue;
    std::string text;
    if (!NoIndex(key, index, why) || !ParseText(tokens, f.capacity, &text, why)) return false;
    bd::WriteString(u.data(), u.size(), f.offset, text);
    return true;
  }

  struct NumberField {
    const char* name;
    std::size_t offset;
    int bytes;
    bool is_signed;
  };
  static constexpr NumberField kNumbers[] = {
      {"StatusByte", uo::kStatusByte, 1, false},
      {"StatS", uo::kStatS, 4, true},
      {"StatJ", uo::kStatJ, 4, true},
      {"StatK", uo::kStatK, 4, true},
      {"ValueT", uo::kValueT, 2, true},
      {"StatU", uo::kStatU, 2, false},
      {"StatD", uo::kStatD, 2, false},
      {"StatC", uo::kStatC, 2, false},
      {"StatP", uo::kStatP, 2, false},
      {"ValueK", uo::kValueK, 1, false},
      {"ValueL", uo::kValueL, 1, false},
      {"LevelS", uo::kLevelS, 1, false},
      {"LevelD", uo::kLevelD, 1, false},
      {"TimeX", uo::kTimeX, 4, true},
  };
  for (const NumberField& f : kNumbers) {
    if (!SameName(key, f.name)) continue;
    // The limits follow from the width in the table. Two signed bytes give -32768 to 32767, two
    // unsigned ones 0 to 65535. The shifts are made in 64 bits because a four-byte field would
    // overflow an int.
    int bits = 8 * f.bytes;
    std::int64_t min = f.is_signed ? -(std::int64_t{1} << (bits - 1)) : 0;
    std::int64_t max =
        f.is_signed ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
    std::int64_t v = 0;
    if (!NoIndex(key, index, why) || !ParseOneInteger(tokens, min, max, bits, &v, why))
      return false;
    // Converted to unsigned so that the shifts also work for negative numbers. The low byte goes
    // first: -2 in two bytes is stored as FE FF.
    auto bits_of_v = static_cast<std::uint64_t>(v);
    for (int i = 0; i < f.bytes; ++i)
      u[f.offset + i] = static_cast<std::uint8_t>(bits_of_v >> (8 * i));
    return true;
  }

  // Changes a single bit and leaves the rest of StatusByte alone. A StatusByte line further down
  // writes the whole byte and so overrides it.
  if (SameName(key, "Excluded")) {
    bool on = false;
    if (!NoIndex(key, index, why) || !ParseYesNo(tokens, &on, why)) return false;
    u[uo::kStatusByte] = on ? static_cast<std::uint8_t>(u[uo::kStatusByte] | bd::kStatusExcluded)
                            : static_cast<std::uint8_t>(u[uo::kStatusByte] & ~bd::kStatusExcluded);
    return true;
  }
  if (SameName(key, "Sex")) {
    std::string text;
    if (!NoIndex(key, index, why) || !ParseText(tokens, 1, &text, why)) return false;
    // The capacity of 1 has already stopped longer texts, so this catches the empty one, which
    // ParseText accepts.
    if (text.size() != 1) {
      *why = "Sex is one character";
      return false;
    }
    u[uo::kSex] = static_cast<std::uint8_t>(text[0]);
    return true;
  }
  if (SameName(key, "FlagSet")) {
    // With an index one element is set or cleared and the others stay. Without one, the value is
    // the full list of elements that are on: all 24 are cleared first, so "FlagSet =" turns every
    // flag off.
    if (index) {
      int element = 0;
      bool on = false;
      if (!ParseFlagElement(*index, &element, why) || !ParseYesNo(tokens, &on, why)) return false;
      SetFlag(&u, element, on);
      return true;
    }
    for (int e = 0; e < 24; ++e) SetFlag(&u, e, false);
    for (const Token& t : tokens) {
      int element = 0;
      if (!ParseFlagElement(t.text, &element, why)) return false;
      SetFlag(&u, element, true);
    }
    return true;
  }
  if (SameName(key, "LetterFlags")) {
    if (index) {
      std::uint8_t code = 0;
      bool on = false;
      if (index->size() != 1) {
        *why = "LetterFlags takes one letter as index: LetterFlags[A] = 1";
        return false;
      }
      if (!ParseLetter((*index)[0], &code, why) || !ParseYesNo(tokens, &on, why)) return false;
      SetLetter(&u, code, on);
      return true;
    }
    std::string letters;
    // The letters come as one word, such as LetterFlags = ACF, and replace the earlier ones,
    // because the four bytes are cleared before any bit is set. A repeated letter just sets its
    // bit again.
    if (!ParseText(tokens, 32, &letters, why)) return false;
    for (int b = 0; b < 4; ++b) u[uo::kLetterFlags + b] = 0;
    for (char c : letters) {
      std::uint8_t code = 0;
      if (!ParseLetter(c, &code, why)) return false;
      SetLetter(&u, code, true);
    }
    return true;
  }
  if (SameName(key, "ListVV")) {
    std::int64_t v = 0;
    if (index) {
      std::int64_t i = 0;
      if (!ParseField(*index, 1, 25, 5, &i, why) || !ParseOneInteger(tokens, 0, 255, 8, &v, why)) {
        return false;
      }
      u[uo::kListVV + i - 1] = static_cast<std::uint8_t>(v);
      return true;
    }
    if (tokens.size() > 25) {
      *why = "ListVV has 25 elements";
      return false;
    }
    // A list replaces the whole field: ListVV = 5 7 sets the first two elements and leaves the
    // other 23 at zero.
    for (int i = 0; i < 25; ++i) u[uo::kListVV + i] = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      // Wraps the token in a list of its own, so that each element goes through the same checks as
      // a single number.
      if (!ParseOneInteger({tokens[i]}, 0, 255, 8, &v, why)) return false;
      u[uo::kListVV + i] = static_cast<std::uint8_t>(v);
    }
    return true;
  }
  if (SameName(key, "Raw")) {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
    if (!index) {
      *why = "Raw needs an offset: Raw[0x177] = 02";
      return false;
    }
    if (!ParseOffset(*index, bd::kUserRecordSize, &offset, why) ||
        !ParseBytes(tokens, &bytes, why)) {
      return false;
    }
    // The offset alone is in range by now, but the bytes may still run over: two bytes at 1566 end
    // at 1568 and are refused. Unlike Raw in the file sections, this writes at once, so a field
    // further down in the section can overwrite it.
    if (offset + bytes.size() > bd::kUserRecordSize) {
      *why = "the bytes reach past the 1567-byte record (use Raw in [userfile] for file offsets)";
      return false;
    }
    std::copy(bytes.begin(), bytes.end(), u.begin() + static_cast<std::ptrdiff_t>(offset));
    return true;
  }
  *why = "[user] has no field '" + std::string(key) + "'";
  return false;
}

bool Parser::UserFileField(std::string_view key, std::optional<std::string_view> index,
                           const std::vector<Token>& tokens, std::string* why) {
  std::int64_t v = 0;
  if (SameName(key, "RandomUsers")) {
    if (!NoIndex(key, index, why) || !ParseOneInteger(tokens, 0, kMaxRandomUsers, 32, &v, why)) {
      return false;
    }
    // Only the number is kept. Finish makes the records after all those of the [user] sections,
    // wherever [userfile] stands in the description.
    random_users = static_cast<std::uint32_t>(v);
    return true;
  }
  if (SameName(key, "Seed")) {
    if (!NoIndex(key, index, why) || !ParseOneInteger(tokens, 0, INT64_MAX, 62, &v, why)) {
      return false;
    }
    random_seed = static_cast<std::uint64_t>(v);
    return true;
  }
  bool handled = false;
  if (!FileField(key, index, tokens, &user_options, &handled, why)) return false;
  if (!handled) *why = "[userfile] has no field '" + std::string(key) + "'";
  return handled;
}

bool Parser::ConferenceField(std::string_view key, std::optional<std::string_view> index,
                             const std::vector<Token>& tokens, std::string* why) {
  if (SameName(key, "EntryAcs")) {
    if (!index || index->size() != 1) {
      *why = "EntryAcs takes one character, @ or A to Z, as index: EntryAcs[A] = \"s50\"";
      return false;
    }
    char c = (*index)[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < '@' || c > 'Z') {
      *why = std::string("EntryAcs[") + (*index)[0] + "]: the entries are @ and A to Z";
      return false;
    }
    std::string text;
    if (!ParseText(tokens, kEntryAcsCapacity, &text, why)) return false;
    // The entries lie one after another from "@" on: "@" is entry 0, A is entry 1 and Z entry 26.
    // With 62 bytes each, A starts at 62 and Z at 1612.
    std::size_t offset = bd::kConferenceEntrySize * static_cast<std::size_t>(c - '@');
    bd::WriteString(board.conference.bytes.data(), board.conference.bytes.size(), offset, text);
    return true;
  }
  bool handled = false;
  if (!FileField(key, index, tokens, &conference_options, &handled, why)) return false;
  if (!handled) *why = "[conference] has no field '" + std::string(key) + "'";
  return handled;
}

bool Parser::Line(std::string_view raw_line, std::string* why) {
  // The comment has to go before the spaces, or blanks in front of the # would be left at the end
  // of the line. A line that is empty after that is skipped, whatever the section.
  std::string_view line = Trim(StripComment(raw_line));
  if (line.empty()) return true;
  if (line.front() == '[') {
    // A line of just "[" fails here too, so the name below is cut from at least two characters.
    if (line.back() != ']') {
      *why = "a section header must end with ]";
      return false;
    }
    std::string_view name = Trim(line.substr(1, line.size() - 2));
    if (SameName(name, "system")) {
      section = Section::kSystem;
    } else if (SameName(name, "user")) {
      section = Section::kUser;
      // Each [user] header starts another record, filled with zeros, even if no field follows.
      // Going back to one of the other sections carries on with the same file instead.
      users.emplace_back();
      users.back().fill(0);
    } else if (SameName(name, "userfile")) {
      section = Section::kUserFile;
    } else if (SameName(name, "conference")) {
      section = Section::kConference;
    } else {
      *why = "unknown section [" + std::string(name) +
             "] (sections: [system], [user], [userfile], [conference])";
      return false;
    }
    return true;
  }

  // The first equals sign divides the line, so any further ones belong to the value.
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    *why = "expected Field = value";
    return false;
  }
  std::string_view key = Trim(line.substr(0, equals));
  std::optional<std::string_view> index;
  std::size_t open = key.find('[');
  if (open != std::string_view::npos) {
    if (key.back() != ']') {
      *why = "an index must be closed with ]";
      return false;
    }
    // Spaces around the index and before the bracket are dropped: "Raw [ 0x10 ]" gives the key Raw
    // and the index 0x10. The last character is known to be the closing bracket, so at least that
    // one follows the opening one.
    index = Trim(key.substr(open + 1, key.size() - open - 2));
    key = Trim(key.substr(0, open));
  }
  if (key.empty()) {
    *why = "a field name is missing before =";
    return false;
  }
  std::vector<Token> tokens;
  if (!Tokenize(line.substr(equals + 1), &tokens, why)) return false;

  switch (section) {
    case Section::kNone:
      *why = "field '" + std::string(key) + "' before any section";
      return false;
    case Section::kSystem:
      return SystemField(key, index, tokens, why);
    case Section::kUser:
      return UserField(key, index, tokens, why);
    case Section::kUserFile:
      return UserFileField(key, index, tokens, why);
    case Section::kConference:
      return ConferenceField(key, index, tokens, why);
  }
  return false;
}

bool Parser::Finish(std::string* why) {
  // The order matters: written records, then random ones, then the file options. If Size came
  // earlier, the random records would change the length again, and AppendRandomUsers would drop a
  // partial record that Size had made on purpose.
  board.users.bytes.reserve(users.size() * bd::kUserRecordSize);
  for (const bd::UserRecordBytes& u : users) {
    board.users.bytes.insert(board.users.bytes.end(), u.begin(), u.end());
  }
  if (random_users > 0 && !AppendRandomUsers(&board, random_users, random_seed, why)) return false;
  ApplyFileOptions(system_options, &board.system);
  ApplyFileOptions(user_options, &board.users);
  ApplyFileOptions(conference_options, &board.conference);
  return true;
}

// ---------------------------------------------------------------- random --

// splitmix64: a tiny generator whose output is fixed by its seed alone, so
// a board is the same on every host and library.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    // The state moves on by a fixed step at each call, and the rest only mixes a copy of it.
    // Unsigned 64-bit arithmetic wraps around by rule, so the overflow in these lines is intended.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number in [0, n).
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
};

// RandomWord draws from exactly 16 entries, so a change in their number needs a change there.
// Reordering them gives other names for the same seed.
constexpr const char* kSyllables[] = {"ka",  "lo", "mi", "ra",  "den", "tor", "vin", "sa",
                                      "bel", "jo", "ne", "ric", "ul",  "fa",  "gor", "wen"};

// Needs at least one syllable, because the first letter is turned into a capital. The callers ask
// for one to four, which makes 12 characters at most.
std::string RandomWord(Random* r, int syllables) {
  std::string word;
  for (int i = 0; i < syllables; ++i) word += kSyllables[r->Below(16)];
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

// Fills one record of kUserRecordSize bytes at u. Bytes that no line here sets are left alone, so
// the caller clears them first. Each draw moves the shared generator on: adding, removing or
// moving one changes the rest of this user and all users after it.
void FillRandomUser(Random* r, std::uint8_t* u) {
  std::string name = RandomWord(r, 1 + static_cast<int>(r->Below(3))) + " " +
                     RandomWord(r, 1 + static_cast<int>(r->Below(3)));
  bd::WriteString(u, bd::kUserRecordSize, uo::kName, name);
  bd::WriteString(u, bd::kUserRecordSize, uo::kSecondName,
                  RandomWord(r, 2 + static_cast<int>(r->Below(3))));
  char date[9];
  // Days stop at 28, so the date exists in each month. Every part is written with two digits, as
  // in 07/04/85.
  unsigned month = 1 + r->Below(12), day = 1 + r->Below(28), year = r->Below(100);
  date[0] = static_cast<char>('0' + month / 10);
  date[1] = static_cast<char>('0' + month % 10);
  date[2] = '/';
  date[3] = static_cast<char>('0' + day / 10);
  date[4] = static_cast<char>('0' + day % 10);
  date[5] = '/';
  date[6] = static_cast<char>('0' + year / 10);
  date[7] = static_cast<char>('0' + year % 10);
  date[8] = 0;
  bd::WriteString(u, bd::kUserRecordSize, uo::kBirthDate, std::string_view(date, 8));

  std::uint64_t bits = r->Next() & r->Next() & r->Next();  // about one bit in eight
  // One bit in eight leaves about three of the 24 elements set in each user.
  for (int b = 0; b < 3; ++b) u[uo::kFlagSet + b] = static_cast<std::uint8_t>(bits >> (8 * b));
  u[uo::kStatusByte] = r->Below(20) == 0 ? bd::kStatusExcluded : 0;
  // Two draws combined leave one bit in four, so a user has six or seven of the 26 letters on
  // average.
  std::uint64_t letters = r->Next() & r->Next() & 0x07FFFFFEull;  // "A" to "Z"
  for (int b = 0; b < 4; ++b)
    u[uo::kLetterFlags + b] = static_cast<std::uint8_t>(letters >> (8 * b));
  // About three elements in four are zero; the others are drawn from 1 to 255, so a zero always
  // comes from the first draw.
  for (int i = 0; i < 25; ++i) {
    u[uo::kListVV + i] = r->Below(4) == 0 ? static_cast<std::uint8_t>(1 + r->Below(255)) : 0;
  }
  u[uo::kSex] = r->Below(2) ? 'F' : 'M';
  // Counters: mostly spread widely, now and then zero (divisions by zero in
  // the ratios must be met too).
  auto counter = [r](std::uint32_t below) { return r->Below(16) == 0 ? 0u : r->Below(below); };
  bd::WriteS32(u, uo::kStatS, static_cast<std::int32_t>(counter(1'000'000)));
  bd::WriteS32(u, uo::kStatJ, static_cast<std::int32_t>(counter(1'000'000)));
  bd::WriteS32(u, uo::kStatK, static_cast<std::int32_t>(counter(1'000'000)));
  bd::WriteS16(u, uo::kValueT, static_cast<std::int16_t>(r->Below(2000)));
  bd::WriteU16(u, uo::kStatU, static_cast<std::uint16_t>(counter(65536)));
  bd::WriteU16(u, uo::kStatD, static_cast<std::uint16_t>(counter(65536)));
  bd::WriteU16(u, uo::kStatC, static_cast<std::uint16_t>(counter(65536)));
  bd::WriteU16(u, uo::kStatP, static_cast<std::uint16_t>(counter(65536)));
  u[uo::kValueK] = static_cast<std::uint8_t>(r->Below(256));
  u[uo::kValueL] = static_cast<std::uint8_t>(r->Below(256));
  // Three users in four get one of these seven levels, and the rest any value from 0 to 255, so
  // values in between are met as well.
  static constexpr std::uint8_t kLevels[] = {10, 20, 30, 50, 100, 200, 255};
  u[uo::kLevelS] =
      r->Below(4) == 0 ? static_cast<std::uint8_t>(r->Below(256)) : kLevels[r->Below(7)];
  u[uo::kLevelD] = static_cast<std::uint8_t>(r->Below(256));
  // 2000-01-01 to 2026-01-01.
  bd::WriteS32(u, uo::kTimeX, static_cast<std::int32_t>(946'684'800 + r->Below(820'540'800)));
}

}  // namespace

// The system and conference files start as one full record of zeros, which gives the Parser room
// to write any field at its offset. The user file starts without records.
Board EmptyBoard() {
  Board board;
  board.system.bytes.assign(bd::kSystemRecordSize, 0);
  board.conference.bytes.assign(bd::kConferenceRecordSize, 0);
  return board;
}

Board ParseBoard(std::string_view description, std::string* error) {
  Parser parser;
  std::string why;
  std::size_t line_number = 0;
  while (!description.empty()) {
    // Blank lines and comments count too, so the number in a message is the one an editor shows.
    ++line_number;
    std::size_t end = description.find('\n');
    std::string_view line = description.substr(0, end);
    // The last line may lack its line feed. Then end is npos, and end + 1 would wrap to 0, remove
    // nothing and make the loop run for ever.
    description.remove_prefix(end == std::string_view::npos ? description.size() : end + 1);
    if (!parser.Line(line, &why)) {
      *error = "line " + std::to_string(line_number) + ": " + why;
      // An empty board goes back in place of the half-filled one. The caller tells the cases apart
      // by *error, which is cleared on success.
      return Board{};
    }
  }
  // An error found here belongs to the description as a whole, so no line number is put before it.
  if (!parser.Finish(&why)) {
    *error = why;
    return Board{};
  }
  error->clear();
  return std::move(parser.board);
}

bool AppendRandomUsers(Board* board, std::uint32_t count, std::uint64_t seed, std::string* error) {
  // Rounds down to whole records. With 1567-byte records, a 2000-byte file has one, and the 433
  // bytes behind it are overwritten.
  std::size_t first = board->users.bytes.size() / bd::kUserRecordSize;
  if (count > kMaxRandomUsers || first + count > kMaxRandomUsers) {
    *error = "at most " + std::to_string(kMaxRandomUsers) + " users fit a board in memory";
    return false;
  }
  // Random records follow the whole records; a trailing piece is dropped.
  std::size_t start = first * bd::kUserRecordSize;
  board->users.bytes.resize(start + std::size_t{count} * bd::kUserRecordSize, 0);
  // resize sets only the bytes it adds to zero. What was left of a partial record lies after start
  // and would otherwise show through in the first new user.
  std::fill(board->users.bytes.begin() + static_cast<std::ptrdiff_t>(start),
            board->users.bytes.end(), 0);
  // The generator starts afresh from the seed at each call, so for one seed a smaller count gives
  // the first users of a larger one.
  Random random{seed};
  for (std::uint32_t i = 0; i < count; ++i) {
    FillRandomUser(&random,
                   board->users.bytes.data() + start + std::size_t{i} * bd::kUserRecordSize);
  }
  return true;
}

bool SetDataDir(Board* board, std::string_view data_dir) {
  if (data_dir.size() > text::ShortString::kCapacity) return false;
  // A board whose system file was cut short or emptied gets its full record back, so that the
  // field fits.
  if (board->system.bytes.size() < bd::kSystemRecordSize) {
    board->system.bytes.resize(bd::kSystemRecordSize, 0);
  }
  // Clear the old characters so that the record shows only the new text.
  std::fill_n(board->system.bytes.begin() + bd::system_offset::kDataDir, 256, 0);
  bd::WriteString(board->system.bytes.data(), board->system.bytes.size(),
                  bd::system_offset::kDataDir, data_dir);
  return true;
}

bool WriteBoard(const Board& board, const std::string& dir, std::string* error) {
  std::string base = dir;
  // An empty directory name is left as it is, so the files go to the current directory. Adding a
  // slash there would make it the root.
  if (!base.empty() && base.back() != '/') base += '/';
  const std::pair<const BoardFile*, const char*> files[] = {
      {&board.system, kSystemFileName},
      {&board.users, kUserFileName},
      {&board.conference, kConferenceFileName},
  };
  for (const auto& [file, name] : files) {
    // A file that is not present is left out, but one of that name already in the directory is not
    // removed.
    if (!file->present) continue;
    std::string path = base + name;
    // Binary mode keeps a 0Ah byte from becoming two bytes on Windows, and truncation makes the
    // file exactly as long as the board says.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
      *error = "cannot create " + path + ": " + std::strerror(errno);
      return false;
    }
    out.write(reinterpret_cast<const char*>(file->bytes.data()),
              static_cast<std::streamsize>(file->bytes.size()));
    // Closed before the test because the stream may still hold bytes in its buffer, and a full
    // disk can show up only when these are written. Files finished before a failure stay where
    // they are.
    out.close();
    if (!out) {
      *error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

namespace {
// Copies N bytes from the offset, with zeros for whatever lies past the end of the file. An offset
// at or beyond the end gives a record of zeros, not an error.
template <std::size_t N>
std::array<std::uint8_t, N> RecordAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::array<std::uint8_t, N> record{};
  if (offset < bytes.size()) {
    std::size_t n = std::min(N, bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, record.begin());
  }
  return record;
}
}  // namespace

bd::SystemRecordBytes SystemRecordOf(const Board& board) {
  return RecordAt<bd::kSystemRecordSize>(board.system.bytes, 0);
}

bd::ConferenceRecordBytes ConferenceRecordOf(const Board& board) {
  return RecordAt<bd::kConferenceRecordSize>(board.conference.bytes, 0);
}

// A partial record at the end does not count.
std::size_t UserCount(const Board& board) { return board.users.bytes.size() / bd::kUserRecordSize; }

// An index at or past UserCount is allowed: in a file of 2000 bytes, index 1 gives the 433 bytes
// left over and then zeros.
bd::UserRecordBytes UserRecordOf(const Board& board, std::size_t index) {
  return RecordAt<bd::kUserRecordSize>(board.users.bytes, index * bd::kUserRecordSize);
}

// The length is passed along, so zero bytes inside the file do not end the string.
std::string AsString(const BoardFile& file) {
  return std::string(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
}

}  // namespace boardwriter
