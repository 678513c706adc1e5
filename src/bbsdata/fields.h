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
std::uint16_t ReadU16(const std::uint8_t* bytes, std::size_t offset);
std::int16_t ReadS16(const std::uint8_t* bytes, std::size_t offset);
std::int32_t ReadS32(const std::uint8_t* bytes, std::size_t offset);
void WriteU16(std::uint8_t* bytes, std::size_t offset, std::uint16_t value);
void WriteS16(std::uint8_t* bytes, std::size_t offset, std::int16_t value);
void WriteS32(std::uint8_t* bytes, std::size_t offset, std::int32_t value);
// A length-prefixed string at offset of a block of `size` bytes: the length
// byte as stored, the characters cut at the end of the block (an offset at or
// past the end gives "").
text::ShortString ReadString(const std::uint8_t* bytes, std::size_t size, std::size_t offset);
// Stores s as a length byte and its characters; whatever would reach past the
// end of the block is not written (the length byte still says s.size()).
void WriteString(std::uint8_t* bytes, std::size_t size, std::size_t offset, std::string_view s);

// SystemRecord
text::ShortString DataDir(const SystemRecordBytes& r);
std::int16_t LevelRatio(const SystemRecordBytes& r, std::uint8_t level);

// UserRecord
text::ShortString Name(UserView u);
text::ShortString SecondName(UserView u);
text::ShortString BirthDate(UserView u);
// Element 0-23 of FlagSet; any other element is absent.
bool FlagSetBit(UserView u, int element);
std::uint8_t StatusByte(UserView u);
// Character codes 64-95 ("@" to "_") are in the set's range; others are absent.
bool LetterFlag(UserView u, std::uint8_t character);
// Element i, 1-25; any other i reads as 0.
std::uint8_t ListVV(UserView u, int i);
std::uint8_t Sex(UserView u);
std::int32_t StatS(UserView u);
std::int32_t StatJ(UserView u);
std::int32_t StatK(UserView u);
std::int16_t ValueT(UserView u);
std::uint16_t StatU(UserView u);
std::uint16_t StatD(UserView u);
std::uint16_t StatC(UserView u);
std::uint16_t StatP(UserView u);
std::uint8_t ValueK(UserView u);
std::uint8_t ValueL(UserView u);
std::uint8_t LevelS(UserView u);
std::uint8_t LevelD(UserView u);
std::int32_t TimeX(UserView u);

// ConferenceRecord: the EntryAcs of the entry of character c ("@" to "Z"),
// cut at the end of the record; "" for any other character.
text::ShortString EntryAcs(const ConferenceRecordBytes& r, std::uint8_t c);

}  // namespace bbsdata
