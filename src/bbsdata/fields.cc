/*
 * Stores integers low byte first, and reads and writes length-prefixed strings within record
 * blocks. The string routines take the block's size and stay inside it, while the integer writers
 * trust the caller's offset. The named accessors pass a layout offset and the record size to these
 * routines.
 */
#include "bbsdata/fields.h"

#include <algorithm>
#include <cstring>

namespace bbsdata {

// The block must hold offset + 1 too; 0x1234 is stored as 34 12.
void WriteU16(std::uint8_t* bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void WriteS16(std::uint8_t* bytes, std::size_t offset, std::int16_t value) {
  WriteU16(bytes, offset, static_cast<std::uint16_t>(value));
}

void WriteS32(std::uint8_t* bytes, std::size_t offset, std::int32_t value) {
  // Unsigned, so the shifts work on the two's complement bits: -2 is stored as FE FF FF FF.
  std::uint32_t v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string_view ReadStringView(const std::uint8_t* bytes, std::size_t size, std::size_t offset) {
  if (offset >= size) return {};
  // The length byte is taken as stored; only the characters that lie inside
  // the block are read.
  std::size_t length = std::min<std::size_t>(bytes[offset], size - offset - 1);
  // Points into bytes, so the view must not outlive the block.
  return std::string_view(reinterpret_cast<const char*>(bytes + offset + 1), length);
}

text::ShortString ReadString(const std::uint8_t* bytes, std::size_t size, std::size_t offset) {
  return text::ShortString(ReadStringView(bytes, size, offset));
}

void WriteString(std::uint8_t* bytes, std::size_t size, std::size_t offset, std::string_view s) {
  if (offset >= size) return;
  // A length byte holds at most 255; uncut, a size of 256 would be stored as 0.
  std::size_t length = std::min<std::size_t>(s.size(), text::ShortString::kCapacity);
  bytes[offset] = static_cast<std::uint8_t>(length);
  // With size 10, offset 7 and five characters, the length byte says 5 but two are copied.
  std::size_t fits = std::min(length, size - offset - 1);
  if (fits > 0) std::memcpy(bytes + offset + 1, s.data(), fits);
}

text::ShortString DataDir(const SystemRecordBytes& r) {
  return ReadString(r.data(), r.size(), system_offset::kDataDir);
}

std::int16_t LevelRatio(const SystemRecordBytes& r, std::uint8_t level) {
  // Two bytes per level: level 10 is read at 4355 + 20 = 4375.
  return ReadS16(r.data(), system_offset::kLevelRatio + 2 * std::size_t{level});
}

text::ShortString Name(UserView u) {
  return ReadString(u.bytes(), kUserRecordSize, user_offset::kName);
}

std::string_view NameView(UserView u) {
  return ReadStringView(u.bytes(), kUserRecordSize, user_offset::kName);
}

std::string_view SecondNameView(UserView u) {
  return ReadStringView(u.bytes(), kUserRecordSize, user_offset::kSecondName);
}

text::ShortString SecondName(UserView u) {
  return ReadString(u.bytes(), kUserRecordSize, user_offset::kSecondName);
}

text::ShortString BirthDate(UserView u) {
  return ReadString(u.bytes(), kUserRecordSize, user_offset::kBirthDate);
}

// "A" starts at byte 62 and "Z" at 1612, which leaves "Z" at most 61 characters.
text::ShortString EntryAcs(const ConferenceRecordBytes& r, std::uint8_t c) {
  if (c < '@' || c > 'Z') return text::ShortString();
  // The entry's string may reach past its own 62 bytes into the next entry
  // (taken as stored), but never past the end of the record.
  return ReadString(r.data(), r.size(),
                    kConferenceEntrySize * (c - '@') + conference_offset::kEntryAcs);
}

}  // namespace bbsdata
