// Little-endian accessors for the fields of the records, named after them.
// Strings are read with their length byte as stored (never past the record:
// a length that reaches past the end is cut at the end of the record).
#pragma once

#include <cstdint>

#include "bbsdata/layout.h"
#include "text/short_string.h"

namespace bbsdata {

// Raw little-endian reads and writes at an offset of a byte block.
std::uint16_t ReadU16(const std::uint8_t* bytes, std::size_t offset);
std::int16_t ReadS16(const std::uint8_t* bytes, std::size_t offset);
std::int32_t ReadS32(const std::uint8_t* bytes, std::size_t offset);
void WriteU16(std::uint8_t* bytes, std::size_t offset, std::uint16_t value);
void WriteS32(std::uint8_t* bytes, std::size_t offset, std::int32_t value);
// A length-prefixed string at offset of a block of `size` bytes.
text::ShortString ReadString(const std::uint8_t* bytes, std::size_t size, std::size_t offset);

// SystemRecord
text::ShortString DataDir(const SystemRecordBytes& r);
std::int16_t LevelRatio(const SystemRecordBytes& r, std::uint8_t level);

// UserRecord
text::ShortString Name(const UserRecordBytes& u);
text::ShortString SecondName(const UserRecordBytes& u);
text::ShortString BirthDate(const UserRecordBytes& u);
bool FlagSetBit(const UserRecordBytes& u, int element);  // 0-23
std::uint8_t StatusByte(const UserRecordBytes& u);
bool LetterFlag(const UserRecordBytes& u, std::uint8_t character);  // codes 64-95
std::uint8_t ListVV(const UserRecordBytes& u, int i);  // 1-25
std::uint8_t Sex(const UserRecordBytes& u);
std::int32_t StatS(const UserRecordBytes& u);
std::int32_t StatJ(const UserRecordBytes& u);
std::int32_t StatK(const UserRecordBytes& u);
std::int16_t ValueT(const UserRecordBytes& u);
std::uint16_t StatU(const UserRecordBytes& u);
std::uint16_t StatD(const UserRecordBytes& u);
std::uint16_t StatC(const UserRecordBytes& u);
std::uint16_t StatP(const UserRecordBytes& u);
std::uint8_t ValueK(const UserRecordBytes& u);
std::uint8_t ValueL(const UserRecordBytes& u);
std::uint8_t LevelS(const UserRecordBytes& u);
std::uint8_t LevelD(const UserRecordBytes& u);
std::int32_t TimeX(const UserRecordBytes& u);

// ConferenceRecord: the EntryAcs of the entry of character c ("@" to "Z").
text::ShortString EntryAcs(const ConferenceRecordBytes& r, std::uint8_t c);

}  // namespace bbsdata
