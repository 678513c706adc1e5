// A small board on the fake disk for the statistics and bulletin tests:
// users built from a few named counters, written as USERS.DAT into \BBS\,
// with SystemRecord's DataDir pointing there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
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

inline bbsdata::UserRecordBytes MakeUser(const TestUser& user) {
  namespace off = bbsdata::user_offset;
  bbsdata::UserRecordBytes r{};
  // Names longer than the field are cut to its 36 characters.
  bbsdata::WriteString(r.data(), r.size(), off::kName,
                       std::string_view(user.name).substr(0, off::kNameCapacity));
  bbsdata::WriteString(r.data(), r.size(), off::kSecondName,
                       std::string_view(user.second_name).substr(0, off::kNameCapacity));
  bbsdata::WriteU16(r.data(), off::kStatP, user.p);
  bbsdata::WriteU16(r.data(), off::kStatC, user.c);
  bbsdata::WriteU16(r.data(), off::kStatD, user.d);
  bbsdata::WriteU16(r.data(), off::kStatU, user.u);
  bbsdata::WriteS32(r.data(), off::kStatS, user.s);
  bbsdata::WriteS32(r.data(), off::kStatK, user.k);
  bbsdata::WriteS32(r.data(), off::kStatJ, user.j);
  r[off::kStatusByte] = user.status;
  r[off::kLevelS] = user.level;
  return r;
}

inline std::string UserFileBytes(const std::vector<TestUser>& users) {
  std::string bytes;
  for (const TestUser& user : users) {
    bbsdata::UserRecordBytes r = MakeUser(user);
    bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return bytes;
}

// Puts USERS.DAT (the given bytes) into /bbs, points DataDir there and opens
// the user file.
inline void OpenBoard(fakes::FakeFileSystem& files, std::string user_file_bytes) {
  files.AddFile("/bbs/USERS.DAT", std::move(user_file_bytes));
  bbsdata::SystemRecord.fill(0);
  const std::string data_dir = "\\BBS\\";
  bbsdata::SystemRecord[0] = static_cast<std::uint8_t>(data_dir.size());
  for (std::size_t i = 0; i < data_dir.size(); ++i) {
    bbsdata::SystemRecord[1 + i] = static_cast<std::uint8_t>(data_dir[i]);
  }
  bbsdata::OpenUserFile();
}

inline void OpenBoard(fakes::FakeFileSystem& files, const std::vector<TestUser>& users) {
  OpenBoard(files, UserFileBytes(users));
}

}  // namespace testboard
