// The board writer: makes TARNOVEL.DAT, USERS.DAT and CONFRENC.DAT from a
// plain-text description (format in FORMAT.md), or fills a board with seeded
// random users. Tests parse a description and copy the bytes wherever they
// need them; the command-line tool writes them to a directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/layout.h"

namespace boardwriter {

// One of the three files: its bytes, and whether it is written at all (a
// board may lack a file on purpose).
struct BoardFile {
  std::vector<std::uint8_t> bytes;
  bool present = true;
};

struct Board {
  BoardFile system;      // TARNOVEL.DAT
  BoardFile users;       // USERS.DAT
  BoardFile conference;  // CONFRENC.DAT
};

inline constexpr char kSystemFileName[] = "TARNOVEL.DAT";
inline constexpr char kUserFileName[] = "USERS.DAT";
inline constexpr char kConferenceFileName[] = "CONFRENC.DAT";

// Random boards are held in memory whole; this keeps them below ~1.6 GB.
inline constexpr std::uint32_t kMaxRandomUsers = 1'000'000;

// An empty board: a zero SystemRecord, no users, a zero ConferenceRecord.
Board EmptyBoard();

// Parses a description. On success *error is cleared; on failure it holds
// "line N: ..." and the returned board is empty.
Board ParseBoard(std::string_view description, std::string* error);

// Appends count users with contents drawn from seed: the same seed and count
// give the same bytes on every host. False (and *error) beyond
// kMaxRandomUsers in the file.
bool AppendRandomUsers(Board* board, std::uint32_t count, std::uint64_t seed, std::string* error);

// Sets DataDir in the SystemRecord (the directory of USERS.DAT and
// CONFRENC.DAT as the program will name it, usually ending in "\" or "/").
// False when the text is longer than 255 characters.
bool SetDataDir(Board* board, std::string_view data_dir);

// Writes the present files into dir (which must exist) and removes nothing.
bool WriteBoard(const Board& board, const std::string& dir, std::string* error);

// Byte accessors, for reading a board back through the bbsdata accessors.
// Parts of a record beyond a short file read as zero.
bbsdata::SystemRecordBytes SystemRecordOf(const Board& board);
bbsdata::ConferenceRecordBytes ConferenceRecordOf(const Board& board);
// The number of whole user records, and record index (index < UserCount).
std::size_t UserCount(const Board& board);
bbsdata::UserRecordBytes UserRecordOf(const Board& board, std::size_t index);
// A file's bytes as a string, the form test fakes take file contents in.
std::string AsString(const BoardFile& file);

}  // namespace boardwriter
