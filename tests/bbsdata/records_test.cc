/*
 * Pins the byte layout of the system, user and conference records: where a field lies, how wide it
 * is, its byte order and sign, and what a string gives when it claims more than the block holds.
 * The tests work on arrays in memory and open no files. They put bytes at literal offsets, or
 * write through the Write functions, and read them back through the accessors, so a changed offset
 * constant shows against the numbers written out here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "support/letter_flags.h"

namespace bbsdata {
namespace {

TEST(LittleEndianTest, ReadsAndWritesLowByteFirst) {
  // The reads below overlap in these six bytes. The four from offset 0 are 34 12 FF FF, which low
  // byte first make 0xFFFF1234, a negative 32-bit number.
  std::uint8_t b[6] = {0x34, 0x12, 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_EQ(ReadU16(b, 0), 0x1234);
  EXPECT_EQ(ReadS16(b, 2), -1);
  EXPECT_EQ(ReadU16(b, 2), 0xFFFF);
  EXPECT_EQ(ReadS32(b, 2), 0x7FFFFFFF);
  EXPECT_EQ(ReadS32(b, 0), static_cast<std::int32_t>(0xFFFF1234u));

  std::uint8_t w[6] = {};
  // -2 is FE FF FF FF with the low byte first. Offset 1 is odd, and the zeros left at both ends
  // show that exactly four bytes are written.
  WriteS32(w, 1, -2);
  EXPECT_EQ(std::vector<std::uint8_t>(w, w + 6),
            (std::vector<std::uint8_t>{0, 0xFE, 0xFF, 0xFF, 0xFF, 0}));
  WriteU16(w, 0, 0xABCD);
  WriteS16(w, 4, -32768);
  EXPECT_EQ(w[0], 0xCD);
  EXPECT_EQ(w[1], 0xAB);
  EXPECT_EQ(w[4], 0x00);
  EXPECT_EQ(w[5], 0x80);
}

TEST(StringFieldTest, LengthByteTakenAsStoredButCutAtTheBlockEnd) {
  std::uint8_t b[8] = {3, 'a', 'b', 'c', 'd', 200, 'x', 'y'};
  EXPECT_EQ(ReadString(b, 8, 0).str(), "abc");
  // 200 characters claimed, two left in the block.
  EXPECT_EQ(ReadString(b, 8, 5).str(), "xy");
  EXPECT_EQ(ReadString(b, 8, 7).str(), "");  // one byte left: a length, no room
  // Offset 8 is the block's own size, so not even a length byte is there; the result is empty, as
  // for an offset far beyond.
  EXPECT_EQ(ReadString(b, 8, 8).str(), "");
  EXPECT_EQ(ReadString(b, 8, 100).str(), "");
}

TEST(StringFieldTest, WriteKeepsTheLengthAndCutsTheCharacters) {
  std::uint8_t b[5] = {9, 9, 9, 9, 9};
  // From offset 1 there is room for the length byte and three characters. The stored length stays
  // 6, that of the whole text, so a reader has to cut at the block end as well.
  WriteString(b, 5, 1, "abcdef");
  EXPECT_EQ(b[0], 9);
  EXPECT_EQ(b[1], 6);
  EXPECT_EQ(std::string(b + 2, b + 5), "abc");
  WriteString(b, 5, 5, "zz");  // past the end: nothing written
  EXPECT_EQ(ReadString(b, 5, 1).str(), "abc");
}

// Every numeric user field, read from a record where only its own bytes are
// set, so an accessor at the wrong offset or of the wrong width shows.
TEST(UserRecordTest, NumericFieldsAtTheirOffsets) {
  struct Case {
    const char* field;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
    // The accessors return integers of different widths and signs; 64 bits hold them all, so 65535
    // from StatU and -1 from StatS fit one expected column.
    std::function<std::int64_t(const UserRecordBytes&)> read;
    std::int64_t expected;
  };
  // Bytes are listed low byte first: 10 27 00 00 is 0x2710, or 10000. Values with the top bit set
  // tell signed from unsigned fields: FE FF is -2 for ValueT, while FF FF is 65535 for StatU.
  const std::vector<Case> cases = {
      {"StatusByte", 373, {0x02}, StatusByte, 2},
      {"Sex", 404, {'F'}, Sex, 'F'},
      {"StatS", 405, {0x01, 0x02, 0x03, 0x04}, StatS, 0x04030201},
      {"StatS negative", 405, {0xFF, 0xFF, 0xFF, 0xFF}, StatS, -1},
      {"StatJ", 409, {0x00, 0x00, 0x00, 0x80}, StatJ, INT32_MIN},
      {"StatK", 413, {0x10, 0x27, 0x00, 0x00}, StatK, 10000},
      {"ValueT", 417, {0xFE, 0xFF}, ValueT, -2},
      {"StatU", 423, {0xFF, 0xFF}, StatU, 65535},
      {"StatD", 425, {0x34, 0x12}, StatD, 0x1234},
      {"StatC", 427, {0x00, 0x80}, StatC, 32768},
      {"StatP", 429, {0x01, 0x01}, StatP, 257},
      {"ValueK", 449, {0xC8}, ValueK, 200},
      {"ValueL", 450, {0x07}, ValueL, 7},
      {"LevelS", 451, {0xFF}, LevelS, 255},
      {"LevelD", 452, {0x1E}, LevelD, 30},
      {"TimeX", 1559, {0x80, 0x51, 0x01, 0x00}, TimeX, 86400},
      {"TimeX negative", 1559, {0x00, 0x00, 0x00, 0xF0}, TimeX, -268435456},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    UserRecordBytes u{};
    for (std::size_t i = 0; i < c.bytes.size(); ++i) u[c.offset + i] = c.bytes[i];
    EXPECT_EQ(c.read(u), c.expected);
    // Bytes around the field are not part of it.
    UserRecordBytes shifted{};
    // The same bytes one place lower: the field now sees all but the first, with a zero at the
    // end. StatC's 00 80 is read as 80 00, which is 128 and not 32768.
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
      if (c.offset > 0) shifted[c.offset - 1 + i] = c.bytes[i];
    }
    // A zero could come out of the shifted record too, so comparing it would prove nothing.
    if (c.expected != 0) {
      EXPECT_NE(c.read(shifted), c.expected);
    }
  }
}

TEST(UserRecordTest, StringFields) {
  UserRecordBytes u{};
  WriteString(u.data(), u.size(), user_offset::kName, "Joe Sysop");
  WriteString(u.data(), u.size(), user_offset::kSecondName, "The Boss");
  WriteString(u.data(), u.size(), user_offset::kBirthDate, "03/14/59");
  // The lengths at 0, 37 and 108 fix the three offsets by number. Name takes a length byte and 36
  // characters, which puts SecondName at 37.
  EXPECT_EQ(u[0], 9);
  EXPECT_EQ(u[37], 8);
  EXPECT_EQ(u[108], 8);
  EXPECT_EQ(Name(u).str(), "Joe Sysop");
  EXPECT_EQ(SecondName(u).str(), "The Boss");
  EXPECT_EQ(BirthDate(u).str(), "03/14/59");

  // A Name whose length byte reaches past its 36 characters is taken as
  // stored: it runs on into SecondName.
  u[0] = 40;
  EXPECT_EQ(Name(u).size(), 40u);
  // Character 0 is byte 1, so character 36 is SecondName's length byte and character 37 is its
  // first letter, at byte 38.
  EXPECT_EQ(Name(u).view().substr(37, 3), "The");
}

TEST(UserRecordTest, FlagSetBitsByElement) {
  UserRecordBytes u{};
  u[371] = 0x40;  // JJ is element 14: bit 6 of byte 371
  u[372] = 0x10;  // R1 is element 20: bit 4 of byte 372
  u[370] = 0x01;  // RL is element 0
  // Element e is bit e % 8 of byte 370 + e / 8, so the 24 elements fill bytes 370 to 372.
  for (int e = 0; e < 24; ++e) {
    EXPECT_EQ(FlagSetBit(u, e), e == 0 || e == 14 || e == 20) << "element " << e;
  }
  // With all bits set, a false answer has to come from the range check and not from a clear bit.
  u.fill(0xFF);
  EXPECT_FALSE(FlagSetBit(u, -1));
  EXPECT_FALSE(FlagSetBit(u, 24));  // StatusByte is not part of the set
}

TEST(UserRecordTest, LetterFlagsBitPositions) {
  struct Case {
    char letter;
    std::size_t byte;
    int bit;
  };
  // The position follows from the character code: byte 367 + code / 8, bit code % 8. 'A' is 65, so
  // byte 375 bit 1; 'Z' is 90, so byte 378 bit 2.
  const Case cases[] = {{'A', 375, 1}, {'G', 375, 7}, {'H', 376, 0},
                        {'P', 377, 0}, {'X', 378, 0}, {'Z', 378, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter));
    UserRecordBytes u{};
    u[c.byte] = static_cast<std::uint8_t>(1u << c.bit);
    for (char l = 'A'; l <= 'Z'; ++l) EXPECT_EQ(testsupport::LetterFlag(u, l), l == c.letter) << l;
  }
}

TEST(UserRecordTest, LetterFlagsByteOfTwoIsAOnlyAndOneIsNoLetter) {
  UserRecordBytes u{};
  u[375] = 2;
  EXPECT_TRUE(testsupport::LetterFlag(u, 'A'));
  for (char l = 'B'; l <= 'Z'; ++l) EXPECT_FALSE(testsupport::LetterFlag(u, l)) << l;
  // Bit 0 of byte 375 belongs to code 64, '@', which comes just before the letters.
  u[375] = 1;
  for (char l = 'A'; l <= 'Z'; ++l) EXPECT_FALSE(testsupport::LetterFlag(u, l)) << l;
  u.fill(0xFF);
  EXPECT_FALSE(testsupport::LetterFlag(u, 'a'));  // outside the set's range
  EXPECT_FALSE(testsupport::LetterFlag(u, 0));
}

TEST(UserRecordTest, ListVVElementsOneToTwentyFive) {
  UserRecordBytes u{};
  for (int i = 1; i <= 25; ++i) u[378 + i] = static_cast<std::uint8_t>(i);
  // Marks on both neighbours: an unchecked index 0 would read byte 378 and an unchecked 26 byte
  // 404, giving 0xEE where 0 is expected.
  u[378] = 0xEE;  // LetterFlags' last byte
  u[404] = 0xEE;  // Sex
  for (int i = 1; i <= 25; ++i) EXPECT_EQ(ListVV(u, i), i);
  EXPECT_EQ(ListVV(u, 0), 0);
  EXPECT_EQ(ListVV(u, 26), 0);
}

TEST(SystemRecordTest, DataDirAndSignedLevelRatios) {
  auto r = std::make_unique<SystemRecordBytes>();
  r->fill(0);
  WriteString(r->data(), r->size(), system_offset::kDataDir, "C:\\TN\\DATA\\");
  EXPECT_EQ(DataDir(*r).str(), "C:\\TN\\DATA\\");

  (*r)[4355] = 0x64;  // level 0: 100
  (*r)[4356] = 0x00;
  (*r)[4865] = 0xFF;  // level 255: FF FF is -1
  (*r)[4866] = 0xFF;
  (*r)[4357] = 0x00;  // level 1: -32768
  (*r)[4358] = 0x80;
  // Level n is a signed 16-bit number at 4355 + 2 * n, so level 255 lies at 4865. Level 254, right
  // before it, must stay 0.
  EXPECT_EQ(LevelRatio(*r, 0), 100);
  EXPECT_EQ(LevelRatio(*r, 1), -32768);
  EXPECT_EQ(LevelRatio(*r, 255), -1);
  EXPECT_EQ(LevelRatio(*r, 254), 0);
}

TEST(ConferenceRecordTest, EntryAcsPerCharacter) {
  ConferenceRecordBytes r{};
  // An entry takes 62 bytes, and the order is '@', then 'A' to 'Z'. 'Z' is therefore entry 26, at
  // 26 * 62 = 1612.
  WriteString(r.data(), r.size(), 0, "s10");
  WriteString(r.data(), r.size(), 62, "s20");
  WriteString(r.data(), r.size(), 1612, "fZ");
  EXPECT_EQ(EntryAcs(r, '@').str(), "s10");
  EXPECT_EQ(EntryAcs(r, 'A').str(), "s20");
  EXPECT_EQ(EntryAcs(r, 'B').str(), "");
  EXPECT_EQ(EntryAcs(r, 'Z').str(), "fZ");
  // '[' and '?' are the codes just after 'Z' and just before '@', so they test both ends of the
  // range.
  EXPECT_EQ(EntryAcs(r, '[').str(), "");
  EXPECT_EQ(EntryAcs(r, '?').str(), "");
}

TEST(ConferenceRecordTest, EntryAcsReachingPastTheRecordIsCutAtItsEnd) {
  ConferenceRecordBytes r{};
  r.fill('x');
  r[1612] = 255;  // "Z": 61 bytes of the record follow its length byte
  EXPECT_EQ(EntryAcs(r, 'Z').size(), 61u);
  r[1550] = 100;  // "Y" runs on into the entry of "Z"
  // The text fills bytes 1551 to 1650, inside the 1674-byte record, so nothing is cut: the limit
  // is the end of the record, not of the entry.
  EXPECT_EQ(EntryAcs(r, 'Y').size(), 100u);
}

}  // namespace
}  // namespace bbsdata
