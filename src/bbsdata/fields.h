// Little-endian accessors for the fields of the records, named after them.
// Strings are read with their length byte as stored (never past the record:
// a length that reaches past the end is cut at the end of the record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bbsdata/layout.h"
#include "text/short_string.h"

namespace bbsdata {

// The bytes of one user record wherever they are held: CurrentUser, or a
// record of the user file read in place.
class UserView {
 public:
  UserView(const UserRecordBytes& record) : bytes_(record.data()) {}  // NOLINT: implicit on purpose
  explicit UserView(const std::uint8_t* bytes) : bytes_(bytes) {}
  const std::uint8_t* bytes() const { return bytes_; }
  std::uint8_t operator[](std::size_t offset) const { return bytes_[offset]; }

 private:
  const std::uint8_t* bytes_;
};

// Raw little-endian reads and writes at an offset of a byte block.
// The reads are inline: the statistics pass makes about fifteen of them for
// every record, and a call each would cost more than the read.
inline std::uint16_t ReadU16(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}
inline std::int16_t ReadS16(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::int16_t>(ReadU16(bytes, offset));
}
inline std::int32_t ReadS32(const std::uint8_t* bytes, std::size_t offset) {
  std::uint32_t value = static_cast<std::uint32_t>(bytes[offset]) |
                        static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
                        static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
                        static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
  return static_cast<std::int32_t>(value);
}
void WriteU16(std::uint8_t* bytes, std::size_t offset, std::uint16_t value);
void WriteS16(std::uint8_t* bytes, std::size_t offset, std::int16_t value);
void WriteS32(std::uint8_t* bytes, std::size_t offset, std::int32_t value);
// A length-prefixed string at offset of a block of `size` bytes: the length
// byte as stored, the characters cut at the end of the block (an offset at or
// past the end gives "").
text::ShortString ReadString(const std::uint8_t* bytes, std::size_t size, std::size_t offset);
// The same characters where the block holds them.
std::string_view ReadStringView(const std::uint8_t* bytes, std::size_t size, std::size_t offset);
// Stores s as a length byte and its characters; whatever would reach past the
// end of the block is not written (the length byte still says s.size()).
void WriteString(std::uint8_t* bytes, std::size_t size, std::size_t offset, std::string_view s);

// SystemRecord
text::ShortString DataDir(const SystemRecordBytes& r);
std::int16_t LevelRatio(const SystemRecordBytes& r, std::uint8_t level);

// UserRecord
text::ShortString Name(UserView u);
text::ShortString SecondName(UserView u);
std::string_view NameView(UserView u);
std::string_view SecondNameView(UserView u);
text::ShortString BirthDate(UserView u);
// Element 0-23 of FlagSet; any other element is absent.
inline bool FlagSetBit(UserView u, int element) {
  if (element < 0 || element > 23) return false;
  return (u[user_offset::kFlagSet + element / 8] >> (element % 8)) & 1;
}
inline std::uint8_t StatusByte(UserView u) { return u[user_offset::kStatusByte]; }
// LetterFlags holds character codes 64-95 ("@" to "_"); others are never in it.
constexpr bool InLetterFlagsRange(std::uint8_t character) {
  return character >= 64 && character <= 95;
}
// One bit of a record: the byte at offset, masked.
struct RecordBit {
  std::size_t offset;
  std::uint8_t mask;
};
// Where LetterFlags keeps a character of its range. A set whose lowest
// possible element is "@" (64): its first byte holds codes 64-71.
constexpr RecordBit LetterFlagBit(std::uint8_t character) {
  return {user_offset::kLetterFlags + character / 8 - 8,
          static_cast<std::uint8_t>(1u << (character % 8))};
}
// Element i, 1-25; any other i reads as 0.
inline std::uint8_t ListVV(UserView u, int i) {
  if (i < 1 || i > 25) return 0;
  return u[user_offset::kListVV + i - 1];
}
inline std::uint8_t Sex(UserView u) { return u[user_offset::kSex]; }
inline std::int32_t StatS(UserView u) { return ReadS32(u.bytes(), user_offset::kStatS); }
inline std::int32_t StatJ(UserView u) { return ReadS32(u.bytes(), user_offset::kStatJ); }
inline std::int32_t StatK(UserView u) { return ReadS32(u.bytes(), user_offset::kStatK); }
inline std::int16_t ValueT(UserView u) { return ReadS16(u.bytes(), user_offset::kValueT); }
inline std::uint16_t StatU(UserView u) { return ReadU16(u.bytes(), user_offset::kStatU); }
inline std::uint16_t StatD(UserView u) { return ReadU16(u.bytes(), user_offset::kStatD); }
inline std::uint16_t StatC(UserView u) { return ReadU16(u.bytes(), user_offset::kStatC); }
inline std::uint16_t StatP(UserView u) { return ReadU16(u.bytes(), user_offset::kStatP); }
inline std::uint8_t ValueK(UserView u) { return u[user_offset::kValueK]; }
inline std::uint8_t ValueL(UserView u) { return u[user_offset::kValueL]; }
inline std::uint8_t LevelS(UserView u) { return u[user_offset::kLevelS]; }
inline std::uint8_t LevelD(UserView u) { return u[user_offset::kLevelD]; }
inline std::int32_t TimeX(UserView u) { return ReadS32(u.bytes(), user_offset::kTimeX); }

// ConferenceRecord: the EntryAcs of the entry of character c ("@" to "Z"),
// cut at the end of the record; "" for any other character.
text::ShortString EntryAcs(const ConferenceRecordBytes& r, std::uint8_t c);

}  // namespace bbsdata
