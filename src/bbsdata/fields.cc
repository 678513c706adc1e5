#include "bbsdata/fields.h"

#include <algorithm>
#include <cstring>

namespace bbsdata {

std::uint16_t ReadU16(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

std::int16_t ReadS16(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::int16_t>(ReadU16(bytes, offset));
}

std::int32_t ReadS32(const std::uint8_t* bytes, std::size_t offset) {
  std::uint32_t value = static_cast<std::uint32_t>(bytes[offset]) |
                        static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
                        static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
                        static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
  return static_cast<std::int32_t>(value);
}

void WriteU16(std::uint8_t* bytes, std::size_t offset, std::uint16_t value) {
  bytes[offset] = static_cast<std::uint8_t>(value);
  bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void WriteS16(std::uint8_t* bytes, std::size_t offset, std::int16_t value) {
  WriteU16(bytes, offset, static_cast<std::uint16_t>(value));
}

void WriteS32(std::uint8_t* bytes, std::size_t offset, std::int32_t value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

text::ShortString ReadString(const std::uint8_t* bytes, std::size_t size, std::size_t offset) {
  text::ShortString s;
  if (offset >= size) return s;
  // The length byte is taken as stored; only the characters that lie inside
  // the block are read.
  std::size_t length = std::min<std::size_t>(bytes[offset], size - offset - 1);
  s.Assign(std::string_view(reinterpret_cast<const char*>(bytes + offset + 1), length));
  return s;
}

void WriteString(std::uint8_t* bytes, std::size_t size, std::size_t offset, std::string_view s) {
  if (offset >= size) return;
  std::size_t length = std::min<std::size_t>(s.size(), text::ShortString::kCapacity);
  bytes[offset] = static_cast<std::uint8_t>(length);
  std::size_t fits = std::min(length, size - offset - 1);
  if (fits > 0) std::memcpy(bytes + offset + 1, s.data(), fits);
}

text::ShortString DataDir(const SystemRecordBytes& r) {
  return ReadString(r.data(), r.size(), system_offset::kDataDir);
}

std::int16_t LevelRatio(const SystemRecordBytes& r, std::uint8_t level) {
  return ReadS16(r.data(), system_offset::kLevelRatio + 2 * std::size_t{level});
}

text::ShortString Name(UserView u) {
  return ReadString(u.bytes(), kUserRecordSize, user_offset::kName);
}

text::ShortString SecondName(UserView u) {
  return ReadString(u.bytes(), kUserRecordSize, user_offset::kSecondName);
}

text::ShortString BirthDate(UserView u) {
  return ReadString(u.bytes(), kUserRecordSize, user_offset::kBirthDate);
}

bool FlagSetBit(UserView u, int element) {
  if (element < 0 || element > 23) return false;
  return (u[user_offset::kFlagSet + element / 8] >> (element % 8)) & 1;
}

std::uint8_t StatusByte(UserView u) { return u[user_offset::kStatusByte]; }

bool LetterFlag(UserView u, std::uint8_t character) {
  // A set of characters whose lowest possible element is "@" (64): its first
  // byte holds codes 64-71.
  if (character < 64 || character > 95) return false;
  return (u[user_offset::kLetterFlags + character / 8 - 8] >> (character % 8)) & 1;
}

std::uint8_t ListVV(UserView u, int i) {
  if (i < 1 || i > 25) return 0;
  return u[user_offset::kListVV + i - 1];
}

std::uint8_t Sex(UserView u) { return u[user_offset::kSex]; }
std::int32_t StatS(UserView u) { return ReadS32(u.bytes(), user_offset::kStatS); }
std::int32_t StatJ(UserView u) { return ReadS32(u.bytes(), user_offset::kStatJ); }
std::int32_t StatK(UserView u) { return ReadS32(u.bytes(), user_offset::kStatK); }
std::int16_t ValueT(UserView u) { return ReadS16(u.bytes(), user_offset::kValueT); }
std::uint16_t StatU(UserView u) { return ReadU16(u.bytes(), user_offset::kStatU); }
std::uint16_t StatD(UserView u) { return ReadU16(u.bytes(), user_offset::kStatD); }
std::uint16_t StatC(UserView u) { return ReadU16(u.bytes(), user_offset::kStatC); }
std::uint16_t StatP(UserView u) { return ReadU16(u.bytes(), user_offset::kStatP); }
std::uint8_t ValueK(UserView u) { return u[user_offset::kValueK]; }
std::uint8_t ValueL(UserView u) { return u[user_offset::kValueL]; }
std::uint8_t LevelS(UserView u) { return u[user_offset::kLevelS]; }
std::uint8_t LevelD(UserView u) { return u[user_offset::kLevelD]; }
std::int32_t TimeX(UserView u) { return ReadS32(u.bytes(), user_offset::kTimeX); }

text::ShortString EntryAcs(const ConferenceRecordBytes& r, std::uint8_t c) {
  if (c < '@' || c > 'Z') return text::ShortString();
  // The entry's string may reach past its own 62 bytes into the next entry
  // (taken as stored), but never past the end of the record.
  return ReadString(r.data(), r.size(),
                    kConferenceEntrySize * (c - '@') + conference_offset::kEntryAcs);
}

}  // namespace bbsdata
