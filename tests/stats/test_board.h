// A small board on the fake disk for the statistics and bulletin tests:
// users built from a few named counters, written as USERS.DAT into \BBS\,
// with SystemRecord's DataDir pointing there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "fakes/fake_file_system.h"

namespace testboard {

struct UserSpec {
  std::string name{};
  std::string second_name{};
  std::uint16_t p = 0, c = 0, d = 0, u = 0;
  std::int32_t s = 0, k = 0, j = 0;
  std::uint8_t status = 0;
  std::uint8_t level = 10;
};

inline void PutString(bbsdata::UserRecordBytes& r, std::size_t offset, const std::string& s) {
  std::size_t n = std::min(s.size(), bbsdata::user_offset::kNameCapacity);
  r[offset] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) r[offset + 1 + i] = static_cast<std::uint8_t>(s[i]);
}

inline bbsdata::UserRecordBytes MakeUser(const UserSpec& spec) {
  namespace off = bbsdata::user_offset;
  bbsdata::UserRecordBytes r{};
  PutString(r, off::kName, spec.name);
  PutString(r, off::kSecondName, spec.second_name);
  bbsdata::WriteU16(r.data(), off::kStatP, spec.p);
  bbsdata::WriteU16(r.data(), off::kStatC, spec.c);
  bbsdata::WriteU16(r.data(), off::kStatD, spec.d);
  bbsdata::WriteU16(r.data(), off::kStatU, spec.u);
  bbsdata::WriteS32(r.data(), off::kStatS, spec.s);
  bbsdata::WriteS32(r.data(), off::kStatK, spec.k);
  bbsdata::WriteS32(r.data(), off::kStatJ, spec.j);
  r[off::kStatusByte] = spec.status;
  r[off::kLevelS] = spec.level;
  return r;
}

inline std::string UserFileBytes(const std::vector<UserSpec>& users) {
  std::string bytes;
  for (const UserSpec& spec : users) {
    bbsdata::UserRecordBytes r = MakeUser(spec);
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

inline void OpenBoard(fakes::FakeFileSystem& files, const std::vector<UserSpec>& users) {
  OpenBoard(files, UserFileBytes(users));
}

}  // namespace testboard
