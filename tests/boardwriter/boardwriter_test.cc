/*
 * Checks the writer that turns a text description into the three data files of a board, held in a
 * Board as byte vectors for the system, user and conference files. ParseBoard returns the Board or
 * sets an error that begins with the line number. The tests read the bytes back mostly through the
 * bbsdata accessors, so writer and readers have to agree on the offsets. Random users can be added
 * from the description or by AppendRandomUsers, and a seed fixes what they contain. WriteBoard
 * then puts the files marked present into a directory that must already exist.
 */
#include "boardwriter/boardwriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bbsdata/fields.h"
#include "support/letter_flags.h"
#include "support/temp_workspace.h"

namespace boardwriter {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

Board Parse(std::string_view description) {
  // The error starts out with text in it, so the check below also shows that ParseBoard empties it
  // on success. Use this helper for valid descriptions only.
  std::string error = "not cleared";
  Board board = ParseBoard(description, &error);
  EXPECT_EQ(error, "") << description;
  return board;
}

TEST(BoardWriterTest, EmptyDescriptionGivesZeroRecordsAndNoUsers) {
  // Comments and blank lines may stand outside a section. Files the description does not mention
  // are still present: the system and conference files at full size in zeros, the user file with
  // no bytes.
  Board board = Parse("# nothing but a comment\n\n");
  EXPECT_EQ(board.system.bytes, std::vector<std::uint8_t>(9471, 0));
  EXPECT_EQ(board.users.bytes.size(), 0u);
  EXPECT_EQ(board.conference.bytes, std::vector<std::uint8_t>(1674, 0));
  EXPECT_TRUE(board.system.present && board.users.present && board.conference.present);
}

TEST(BoardWriterTest, SystemFieldsLandAtTheirOffsets) {
  // This is a raw string, so the parser sees the doubled backslashes and reduces them itself.
  // Field and section names match in either case, and an index may be hex. 0x8000 does not fit a
  // signed 16-bit number but is taken as its bit pattern, -32768.
  Board board = Parse(R"(
[System]
DataDir = "C:\\TN\\DATA\\"
LevelRatio[0] = 150
LevelRatio[255] = -1
levelratio[0x10] = 0x8000
)");
  bbsdata::SystemRecordBytes r = SystemRecordOf(board);
  EXPECT_EQ(bbsdata::DataDir(r).str(), "C:\\TN\\DATA\\");
  EXPECT_EQ(bbsdata::LevelRatio(r, 0), 150);
  EXPECT_EQ(bbsdata::LevelRatio(r, 255), -1);
  EXPECT_EQ(r[4865], 0xFF);
  EXPECT_EQ(r[4866], 0xFF);
  EXPECT_EQ(bbsdata::LevelRatio(r, 16), -32768);
}

TEST(BoardWriterTest, EveryUserFieldLandsAtItsOffset) {
  // A [user] header starts a new record of zeros, so the second user takes nothing over from the
  // first. Text of one word may stand without quotes, as Sysop does.
  Board board = Parse(R"(
[user]
Name = "Joe Sysop"   # a comment after a value
SecondName = Sysop
BirthDate = "03/14/59"
FlagSet = RL rc R* JJ EA R4
FlagSet[11] = 1
StatusByte = 0x80
Excluded = yes
LetterFlags = AGhZ
ListVV = 1 0 255
ListVV[25] = 9
Sex = F
StatS = -5
StatJ = 2147483647
StatK = 0xFFFFFFFF
ValueT = -32768
StatU = 65535
StatD = 2
StatC = 3
StatP = 4
ValueK = 5
ValueL = 6
LevelS = 255
LevelD = 7
TimeX = 1700000000
[user]
Name = "Second \"Q\" \x41#"
)");
  ASSERT_EQ(UserCount(board), 2u);
  ASSERT_EQ(board.users.bytes.size(), 2u * 1567);
  bbsdata::UserRecordBytes u = UserRecordOf(board, 0);
  EXPECT_EQ(bbsdata::Name(u).str(), "Joe Sysop");
  EXPECT_EQ(bbsdata::SecondName(u).str(), "Sysop");
  EXPECT_EQ(bbsdata::BirthDate(u).str(), "03/14/59");
  for (int e = 0; e < 24; ++e) {
    // The six names and the index 11 give these seven elements. An index after the names adds to
    // them, and rc counts although it is in lower case.
    bool expected = e == 0 || e == 1 || e == 5 || e == 11 || e == 14 || e == 15 || e == 23;
    EXPECT_EQ(bbsdata::FlagSetBit(u, e), expected) << "element " << e;
  }
  // Excluded sets bit 0x02 and keeps the 0x80 that the StatusByte line wrote before it.
  EXPECT_EQ(bbsdata::StatusByte(u), 0x82);
  for (char l = 'A'; l <= 'Z'; ++l) {
    EXPECT_EQ(testsupport::LetterFlag(u, l), l == 'A' || l == 'G' || l == 'H' || l == 'Z') << l;
  }
  // The listed values go to elements 1 to 3 and the indexed line sets element 25; the others stay
  // 0.
  EXPECT_EQ(bbsdata::ListVV(u, 1), 1);
  EXPECT_EQ(bbsdata::ListVV(u, 2), 0);
  EXPECT_EQ(bbsdata::ListVV(u, 3), 255);
  EXPECT_EQ(bbsdata::ListVV(u, 4), 0);
  EXPECT_EQ(bbsdata::ListVV(u, 25), 9);
  EXPECT_EQ(bbsdata::Sex(u), 'F');
  EXPECT_EQ(bbsdata::StatS(u), -5);
  EXPECT_EQ(bbsdata::StatJ(u), 2147483647);
  // StatK is signed, so the hex pattern 0xFFFFFFFF comes back as -1.
  EXPECT_EQ(bbsdata::StatK(u), -1);
  EXPECT_EQ(bbsdata::ValueT(u), -32768);
  EXPECT_EQ(bbsdata::StatU(u), 65535);
  EXPECT_EQ(bbsdata::StatD(u), 2);
  EXPECT_EQ(bbsdata::StatC(u), 3);
  EXPECT_EQ(bbsdata::StatP(u), 4);
  EXPECT_EQ(bbsdata::ValueK(u), 5);
  EXPECT_EQ(bbsdata::ValueL(u), 6);
  EXPECT_EQ(bbsdata::LevelS(u), 255);
  EXPECT_EQ(bbsdata::LevelD(u), 7);
  EXPECT_EQ(bbsdata::TimeX(u), 1700000000);

  bbsdata::UserRecordBytes second = UserRecordOf(board, 1);
  // Inside quotes, \" and \x41 are escapes for a quote and for A, and # is a character and starts
  // no comment.
  EXPECT_EQ(bbsdata::Name(second).str(), "Second \"Q\" A#");
  EXPECT_EQ(bbsdata::StatP(second), 0);
}

TEST(BoardWriterTest, SettingASetReplacesItAndAnIndexChangesOneElement) {
  // A line for the whole set clears it first: JJ replaces RL and RC. An indexed line then touches
  // one element, so JJ goes, R1 comes, and only element 20 is left. In the same way LetterFlags
  // ends as Q and B, and ListVV = 7 sets the earlier 4 in element 2 back to 0.
  Board board = Parse(R"(
[user]
FlagSet = RL RC
FlagSet = JJ
FlagSet[JJ] = no
FlagSet[R1] = yes
LetterFlags = ABC
LetterFlags = Q
LetterFlags[B] = 1
ListVV = 4 4 4
ListVV = 7
)");
  bbsdata::UserRecordBytes u = UserRecordOf(board, 0);
  for (int e = 0; e < 24; ++e) EXPECT_EQ(bbsdata::FlagSetBit(u, e), e == 20) << e;
  for (char l = 'A'; l <= 'Z'; ++l) EXPECT_EQ(testsupport::LetterFlag(u, l), l == 'B' || l == 'Q');
  EXPECT_EQ(bbsdata::ListVV(u, 1), 7);
  EXPECT_EQ(bbsdata::ListVV(u, 2), 0);
}

TEST(BoardWriterTest, ConferenceEntries) {
  Board board = Parse(R"(
[conference]
EntryAcs[@] = "s10"
EntryAcs[A] = "s50 fX"
EntryAcs[z] = "\xFEZ"
)");
  bbsdata::ConferenceRecordBytes r = ConferenceRecordOf(board);
  EXPECT_EQ(bbsdata::EntryAcs(r, '@').str(), "s10");
  EXPECT_EQ(bbsdata::EntryAcs(r, 'A').str(), "s50 fX");
  EXPECT_EQ(bbsdata::EntryAcs(r, 'Z').str(), "\xFEZ");
  // The entry named z landed in that of Z, at 1612. Its length is 2: the byte FE from the escape,
  // then the letter Z.
  EXPECT_EQ(r[1612], 2);
}

TEST(BoardWriterTest, RawBytesAndFileSizes) {
  // In a record's section, Raw counts from the start of that record; in [userfile] it counts from
  // the start of the whole file. Size cuts or extends the file.
  Board board = Parse(R"(
[system]
Raw[0] = 03 "A:\\"   # a DataDir written by hand
Size = 9470
[user]
Raw[0x177] = 02
Raw[0] = FF         # a Name length byte that reaches past the field
Raw[1566] = 7f
[user]
[userfile]
Size = 3234
Raw[3134] = AA BB
[conference]
Size = 1700
Raw[1612] = FF
Raw[1699] = 01 02    # past the end: the file grows
)");
  EXPECT_EQ(board.system.bytes.size(), 9470u);
  // The file is one byte short of a record, but SystemRecordOf still gives a record whose fields
  // can be read.
  EXPECT_EQ(bbsdata::DataDir(SystemRecordOf(board)).str(), "A:\\");

  // Two records take 3134 bytes, so Raw[3134] writes the first of the 100 bytes after them, which
  // UserCount leaves out.
  ASSERT_EQ(board.users.bytes.size(), 3234u);  // two records and 100 bytes
  EXPECT_EQ(UserCount(board), 2u);
  bbsdata::UserRecordBytes u = UserRecordOf(board, 0);
  // Offset 0x177 is 375, and the value 02 sets bit 1 there, which is the letter A.
  EXPECT_TRUE(testsupport::LetterFlag(u, 'A'));
  EXPECT_EQ(u[0], 0xFF);
  EXPECT_EQ(bbsdata::Name(u).size(), 255u);
  EXPECT_EQ(u[1566], 0x7F);
  EXPECT_EQ(board.users.bytes[3134], 0xAA);
  EXPECT_EQ(board.users.bytes[3135], 0xBB);

  // Size makes the file 1700 bytes long; the two bytes written at 1699 end at 1700, so it grows by
  // one.
  ASSERT_EQ(board.conference.bytes.size(), 1701u);
  EXPECT_EQ(board.conference.bytes[1612], 0xFF);
  EXPECT_EQ(board.conference.bytes[1700], 0x02);
  // The file goes on past the record, yet the entry is cut where the 1674-byte record ends: 1674 -
  // 1613 = 61.
  EXPECT_EQ(bbsdata::EntryAcs(ConferenceRecordOf(board), 'Z').size(), 61u);
}

TEST(BoardWriterTest, TruncatingCutsARecordShort) {
  Board board = Parse("[user]\nName = A\n[user]\nName = B\n[userfile]\nSize = 1566\n");
  EXPECT_EQ(board.users.bytes.size(), 1566u);
  EXPECT_EQ(UserCount(board), 0u);
  // Less than one record is left, so no user is counted, but the bytes are kept: this is the
  // length of the name A.
  EXPECT_EQ(board.users.bytes[0], 1);
}

TEST(BoardWriterTest, FilesCanBeLeftOut) {
  // The words no and false both leave a file out, and a file without such a line stays present.
  Board board = Parse("[conference]\nPresent = no\n[userfile]\nPresent = false\n");
  EXPECT_TRUE(board.system.present);
  EXPECT_FALSE(board.users.present);
  EXPECT_FALSE(board.conference.present);
}

TEST(BoardWriterTest, ErrorsNameTheirLine) {
  struct Case {
    const char* description;
    const char* message;
  };
  const Case cases[] = {
      {"Name = x\n", "line 1: field 'Name' before any section"},
      {"[user]\n\n[users]\n", "line 3: unknown section [users]"},
      {"[user]\nNmae = x\n", "line 2: [user] has no field 'Nmae'"},
      {"[system]\nName = x\n", "line 2: [system] has no field 'Name'"},
      {"[user]\nStatU = 65536\n", "line 2: 65536 is out of range 0 to 65535"},
      {"[user]\nValueT = 0x10000\n", "line 2: 0x10000 is out of range"},
      {"[user]\nStatS = 12ab\n", "line 2: '12ab' is not a number"},
      {"[user]\nLevelS = \"5\"\n", "line 2: expected one number"},
      {"[user]\nName = \"0123456789012345678901234567890123456\"\n",
       "line 2: the text is 37 characters, more than the 36"},
      {"[user]\nName = Joe Sysop\n", "line 2: expected one string"},
      {"[user]\nName = \"Joe\n", "line 2: a string without its closing quote"},
      {"[user]\nName = \"a\\tb\"\n", "line 2: unknown escape \\t"},
      {"[user]\nFlagSet = RL XX\n", "line 2: 'XX' is no FlagSet element"},
      {"[user]\nFlagSet[24] = 1\n", "line 2: '24' is no FlagSet element"},
      {"[user]\nLetterFlags = A1\n", "line 2: '1' is not in LetterFlags"},
      {"[user]\nListVV[26] = 1\n", "line 2: 26 is out of range 1 to 25"},
      {"[user]\nSex = FM\n", "line 2: the text is 2 characters"},
      {"[user]\nRaw[1566] = 01 02\n", "line 2: the bytes reach past the 1567-byte record"},
      {"[user]\nRaw[1567] = 01\n", "line 2: 1567 is out of range"},
      {"[user]\nRaw[0] = 1FF\n", "line 2: '1FF' is not a hex byte"},
      {"[user]\nRaw = 01\n", "line 2: Raw needs an offset"},
      {"[user]\nExcluded = maybe\n", "line 2: expected yes or no"},
      {"[user]\nStatP\n", "line 2: expected Field = value"},
      {"[system]\nLevelRatio[256] = 1\n", "line 2: 256 is out of range 0 to 255"},
      {"[system]\nLevelRatio = 1\n", "line 2: LevelRatio needs a level"},
      {"[system]\nDataDir[1] = x\n", "line 2: DataDir takes no index"},
      {"[conference]\nEntryAcs[[] = x\n", "line 2: EntryAcs[[]: the entries are @ and A to Z"},
      {"[conference]\nEntryAcs[AB] = x\n", "line 2: EntryAcs takes one character"},
      {"[userfile]\nRandomUsers = 1000001\n", "line 2: 1000001 is out of range"},
      {"[system\n", "line 1: a section header must end with ]"},
  };
  for (const Case& c : cases) {
    std::string error;
    Board board = ParseBoard(c.description, &error);
    // The table holds the start of a message, so wording may follow it, but the line number has to
    // be right.
    EXPECT_THAT(error, StartsWith(c.message)) << c.description;
    // A failed parse gives back an empty Board and not a half-filled one: even a description with
    // no sections would have 9471 system bytes.
    EXPECT_TRUE(board.system.bytes.empty()) << c.description;
  }
}

TEST(BoardWriterTest, RandomUsersAreFixedBySeed) {
  Board a = EmptyBoard(), b = EmptyBoard(), c = EmptyBoard();
  std::string error;
  ASSERT_TRUE(AppendRandomUsers(&a, 200, 42, &error)) << error;
  ASSERT_TRUE(AppendRandomUsers(&b, 200, 42, &error)) << error;
  ASSERT_TRUE(AppendRandomUsers(&c, 200, 43, &error)) << error;
  EXPECT_EQ(UserCount(a), 200u);
  EXPECT_EQ(a.users.bytes.size(), 200u * 1567);
  // Whole files are compared, so anything that depends on more than count and seed, such as the
  // time, would show here.
  EXPECT_EQ(a.users.bytes, b.users.bytes);
  EXPECT_NE(a.users.bytes, c.users.bytes);

  // The users differ from each other and look like users.
  int excluded = 0;
  for (std::size_t i = 0; i < UserCount(a); ++i) {
    bbsdata::UserRecordBytes u = UserRecordOf(a, i);
    EXPECT_GT(bbsdata::Name(u).size(), 2u);
    EXPECT_LE(bbsdata::Name(u).size(), 36u);
    EXPECT_EQ(bbsdata::BirthDate(u).size(), 8u);
    EXPECT_TRUE(bbsdata::Sex(u) == 'F' || bbsdata::Sex(u) == 'M');
    if (bbsdata::StatusByte(u) & bbsdata::kStatusExcluded) ++excluded;
  }
  // These bounds hold for the one fixed outcome of seed 42, not for an average. Changing the order
  // in which the generator draws its numbers can move the count.
  EXPECT_GT(excluded, 0);
  EXPECT_LT(excluded, 50);
  EXPECT_NE(UserRecordOf(a, 0), UserRecordOf(a, 1));
}

TEST(BoardWriterTest, RandomUsersFollowTheDescribedOnes) {
  Board board = Parse(R"(
[user]
Name = "First"
[userfile]
RandomUsers = 5
Seed = 9
)");
  ASSERT_EQ(UserCount(board), 6u);
  EXPECT_EQ(bbsdata::Name(UserRecordOf(board, 0)).str(), "First");
  Board random = EmptyBoard();
  std::string error;
  ASSERT_TRUE(AppendRandomUsers(&random, 5, 9, &error));
  // The five users start at byte 1567, right after the described one, and match a direct call with
  // the same count and seed. This form of std::equal does not check the second range's length; the
  // count of 6 asserted above covers it.
  EXPECT_TRUE(std::equal(random.users.bytes.begin(), random.users.bytes.end(),
                         board.users.bytes.begin() + 1567));
}

TEST(BoardWriterTest, RandomUsersBeyondTheLimitAreRefused) {
  Board board = EmptyBoard();
  std::string error;
  // One more than the limit is refused as a whole: no users up to the limit are added.
  EXPECT_FALSE(AppendRandomUsers(&board, kMaxRandomUsers + 1, 1, &error));
  EXPECT_THAT(error, HasSubstr("at most"));
  EXPECT_EQ(board.users.bytes.size(), 0u);
}

TEST(BoardWriterTest, SetDataDirReplacesTheWholeString) {
  Board board = Parse("[system]\nDataDir = \"/a/long/directory/\"\n");
  ASSERT_TRUE(SetDataDir(&board, "/b/"));
  EXPECT_EQ(bbsdata::DataDir(SystemRecordOf(board)).str(), "/b/");
  // The new text ends at byte 3, and byte 5 held the o of "long". DataDir stops at the stored
  // length and would not show leftovers, so the byte is checked directly.
  EXPECT_EQ(board.system.bytes[5], 0);  // the old characters are gone
  // A length byte goes up to 255, so 256 characters are refused and not cut.
  EXPECT_FALSE(SetDataDir(&board, std::string(256, 'x')));
}

std::string ReadHostFile(const std::string& path) {
  // Binary mode keeps the bytes as they are on Windows, where text mode would change line ends. A
  // file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BoardWriterTest, WritesThePresentFilesIntoADirectory) {
  namespace fs = std::filesystem;
  const testsupport::TempDir base("boardwriter");
  // With an empty name, the paths built below would begin at the root, as in "/TARNOVEL.DAT", so
  // the test ends here instead.
  ASSERT_FALSE(base.dir().empty());
  const std::string dir = base.dir();
  Board board = Parse("[user]\nName = A\n[conference]\nPresent = no\n");
  std::string error;
  ASSERT_TRUE(WriteBoard(board, dir, &error)) << error;
  EXPECT_EQ(ReadHostFile(dir + "/TARNOVEL.DAT"), AsString(board.system));
  EXPECT_EQ(ReadHostFile(dir + "/USERS.DAT"), AsString(board.users));
  // A file marked as not present is not created at all, not even as an empty one.
  EXPECT_FALSE(fs::exists(dir + "/CONFRENC.DAT"));

  // WriteBoard does not make the missing directory; it returns false and says what it could not
  // create.
  EXPECT_FALSE(WriteBoard(board, dir + "/missing", &error));
  EXPECT_THAT(error, HasSubstr("cannot create"));
}

}  // namespace
}  // namespace boardwriter
