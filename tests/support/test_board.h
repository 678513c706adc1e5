// Test boards, made with the board writer: users built from a few named
// counters, USERS.DAT written into \BBS\ on the fake disk, and SystemRecord's
// DataDir pointing there. One layer over boardwriter::ParseBoard, so the
// tests make their boards the way the tool and the fault tests do.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bbsdata/layout.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "boardwriter/boardwriter.h"
#include "fakes/fake_file_system.h"

namespace testboard {

struct TestUser {
  std::string name{};
  std::string second_name{};
  std::uint16_t p = 0, c = 0, d = 0, u = 0;
  std::int32_t s = 0, k = 0, j = 0;
  std::uint8_t status = 0;
  std::uint8_t level = 10;
};

// A string of the description language, cut to the field's capacity first
// (36 for the names).
inline std::string Quoted(std::string_view s,
                          std::size_t capacity = bbsdata::user_offset::kNameCapacity) {
  s = s.substr(0, capacity);
  std::string quoted = "\"";
  for (char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

inline std::string Description(const std::vector<TestUser>& users) {
  std::string d;
  for (const TestUser& user : users) {
    d += "[user]\nName = " + Quoted(user.name) + "\nSecondName = " + Quoted(user.second_name);
    d += "\nStatP = " + std::to_string(user.p) + "\nStatC = " + std::to_string(user.c);
    d += "\nStatD = " + std::to_string(user.d) + "\nStatU = " + std::to_string(user.u);
    d += "\nStatS = " + std::to_string(user.s) + "\nStatK = " + std::to_string(user.k);
    d += "\nStatJ = " + std::to_string(user.j);
    d += "\nStatusByte = " + std::to_string(user.status);
    d += "\nLevelS = " + std::to_string(user.level) + "\n";
  }
  return d;
}

inline boardwriter::Board MakeBoard(const std::vector<TestUser>& users) {
  std::string error;
  boardwriter::Board board = boardwriter::ParseBoard(Description(users), &error);
  EXPECT_EQ(error, "");
  return board;
}

// "Raw[offset] = bytes": bytes at an offset of a record, as stored.
inline std::string RawLine(std::size_t offset, const std::vector<std::uint8_t>& bytes) {
  std::string line = "Raw[" + std::to_string(offset) + "] =";
  for (std::uint8_t byte : bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", byte);
    line += hex;
  }
  return line;
}

// One section of a description, made up one field at a time as a test sets
// them (later lines win), and the record the board writer makes of it.
class RecordDescription {
 public:
  explicit RecordDescription(std::string section) : section_(std::move(section)) {}
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  void Clear() { lines_.clear(); }
  boardwriter::Board Board() const {
    std::string description = "[" + section_ + "]\n";
    for (const std::string& line : lines_) description += line + "\n";
    std::string error;
    boardwriter::Board board = boardwriter::ParseBoard(description, &error);
    EXPECT_EQ(error, "") << description;
    return board;
  }

 private:
  std::string section_;
  std::vector<std::string> lines_;
};

inline bbsdata::UserRecordBytes MakeUser(const TestUser& user) {
  return boardwriter::UserRecordOf(MakeBoard({user}), 0);
}

inline std::string UserFileBytes(const std::vector<TestUser>& users) {
  return boardwriter::AsString(MakeBoard(users).users);
}

// Puts USERS.DAT (the given bytes) into /bbs, points DataDir there and opens
// the user file.
inline void OpenBoard(fakes::FakeFileSystem& files, std::string user_file_bytes) {
  files.AddFile("/bbs/USERS.DAT", std::move(user_file_bytes));
  boardwriter::Board board = boardwriter::EmptyBoard();
  EXPECT_TRUE(boardwriter::SetDataDir(&board, "\\BBS\\"));
  bbsdata::Board().SystemRecord = boardwriter::SystemRecordOf(board);
  bbsdata::OpenUserFile();
}

inline void OpenBoard(fakes::FakeFileSystem& files, const std::vector<TestUser>& users) {
  OpenBoard(files, UserFileBytes(users));
}

}  // namespace testboard
