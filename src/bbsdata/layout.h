// The record layouts of the board's three files, as byte offsets. Records are
// held in memory as byte blocks in exactly the file layout; fields.h reads
// them (little-endian).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bbsdata {

constexpr std::size_t kSystemRecordSize = 9471;
constexpr std::size_t kUserRecordSize = 1567;
constexpr std::size_t kConferenceEntrySize = 62;
constexpr std::size_t kConferenceEntries = 27;  // "@" to "Z"
constexpr std::size_t kConferenceRecordSize = kConferenceEntrySize * kConferenceEntries;
static_assert(kConferenceRecordSize == 1674);

using SystemRecordBytes = std::array<std::uint8_t, kSystemRecordSize>;
using UserRecordBytes = std::array<std::uint8_t, kUserRecordSize>;
using ConferenceRecordBytes = std::array<std::uint8_t, kConferenceRecordSize>;

namespace system_offset {
constexpr std::size_t kDataDir = 0;
constexpr std::size_t kLevelRatio = 4355;  // 256 x signed 16
}  // namespace system_offset

namespace user_offset {
constexpr std::size_t kName = 0;         // string, capacity 36
constexpr std::size_t kSecondName = 37;  // string, capacity 36
constexpr std::size_t kNameCapacity = 36;
constexpr std::size_t kBirthDate = 108;  // string MM/DD/YY
constexpr std::size_t kFlagSet = 370;    // 3 bytes, elements 0-23
constexpr std::size_t kStatusByte = 373;
constexpr std::size_t kLetterFlags = 375;  // 4 bytes, characters 64-95
constexpr std::size_t kListVV = 379;       // 25 bytes
constexpr std::size_t kSex = 404;
constexpr std::size_t kStatS = 405;   // signed 32
constexpr std::size_t kStatJ = 409;   // signed 32
constexpr std::size_t kStatK = 413;   // signed 32
constexpr std::size_t kValueT = 417;  // signed 16
constexpr std::size_t kStatU = 423;   // unsigned 16
constexpr std::size_t kStatD = 425;   // unsigned 16
constexpr std::size_t kStatC = 427;   // unsigned 16
constexpr std::size_t kStatP = 429;   // unsigned 16
constexpr std::size_t kValueK = 449;
constexpr std::size_t kValueL = 450;
constexpr std::size_t kLevelS = 451;
constexpr std::size_t kLevelD = 452;
constexpr std::size_t kTimeX = 1559;  // signed 32
}  // namespace user_offset

namespace conference_offset {
constexpr std::size_t kEntryAcs = 0;  // string, within each 62-byte entry
}

// Every field lies inside its record, and the fixed-width ones do not overlap.
static_assert(sizeof(SystemRecordBytes) == 9471);
static_assert(sizeof(UserRecordBytes) == 1567);
static_assert(sizeof(ConferenceRecordBytes) == 1674);
static_assert(system_offset::kLevelRatio + 2 * 256 <= kSystemRecordSize);
static_assert(user_offset::kSecondName == user_offset::kName + 1 + user_offset::kNameCapacity);
static_assert(user_offset::kSecondName + 1 + user_offset::kNameCapacity <= user_offset::kBirthDate);
static_assert(user_offset::kBirthDate + 1 + 255 <= user_offset::kFlagSet);
static_assert(user_offset::kStatusByte == user_offset::kFlagSet + 3);
static_assert(user_offset::kListVV == user_offset::kLetterFlags + 4);
static_assert(user_offset::kSex == user_offset::kListVV + 25);
static_assert(user_offset::kValueT + 2 <= user_offset::kStatU);
static_assert(user_offset::kStatP + 2 <= user_offset::kValueK);
static_assert(user_offset::kTimeX + 4 <= kUserRecordSize);

// The FlagSet elements that conditions test, by the condition's letter and
// argument (RL is element 0, JJ 14): the one table of them, which the
// evaluator, the condition report and the board writer read.
struct FlagCondition {
  char letter;
  char argument;
  int element;
};
inline constexpr FlagCondition kFlagConditions[] = {
    {'R', 'L', 0},  {'R', 'C', 1},  {'R', 'V', 2},  {'R', 'U', 3},  {'R', 'A', 4},  {'R', '*', 5},
    {'R', 'P', 6},  {'R', 'E', 7},  {'R', 'K', 8},  {'R', 'M', 9},  {'R', '1', 20}, {'R', '2', 21},
    {'R', '3', 22}, {'R', '4', 23}, {'E', 'A', 15}, {'E', 'V', 12}, {'E', 'N', 10}, {'J', 'J', 14},
};
// The element that the letter with that argument tests, or -1.
constexpr int FlagElementOf(char letter, char argument) {
  for (const FlagCondition& flag : kFlagConditions) {
    if (flag.letter == letter && flag.argument == argument) return flag.element;
  }
  return -1;
}

// The bit of value 2 of StatusByte leaves a user out of the statistics.
constexpr std::uint8_t kStatusExcluded = 0x02;

}  // namespace bbsdata
