// A fixture for access-condition tests: fake host, an all-zero system record
// and user, and helpers that write the fields the conditions read.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "acs/conference_file.h"
#include "bbsdata/fields.h"
#include "bbsdata/layout.h"
#include "bbsdata/sysfile.h"
#include "bbsdata/userfile.h"
#include "fakes/fake_host.h"

namespace acs {

// Where the conference tests keep CONFRENC.DAT (DataDir \BBS\).
constexpr char kConferencePath[] = "/bbs/confrenc.dat";

// A conference record with the given EntryAcs texts (each at most 61).
inline std::string ConferenceRecord(const std::map<char, std::string>& entries) {
  std::string bytes(bbsdata::kConferenceRecordSize, '\0');
  for (const auto& [letter, acs] : entries) {
    std::size_t offset = bbsdata::kConferenceEntrySize * static_cast<std::size_t>(letter - '@');
    bytes[offset] = static_cast<char>(acs.size());
    bytes.replace(offset + 1, acs.size(), acs);
  }
  return bytes;
}

class AcsFixture : public ::testing::Test {
 protected:
  AcsFixture() { ResetRunState(); }
  ~AcsFixture() override { ResetRunState(); }

  static std::uint8_t* User() { return bbsdata::CurrentUser.data(); }
  static void SetByte(std::size_t offset, std::uint8_t value) { User()[offset] = value; }
  static void SetU16(std::size_t offset, std::uint16_t value) {
    bbsdata::WriteU16(User(), offset, value);
  }
  static void SetS16(std::size_t offset, std::int16_t value) {
    bbsdata::WriteS16(User(), offset, value);
  }
  static void SetS32(std::size_t offset, std::int32_t value) {
    bbsdata::WriteS32(User(), offset, value);
  }
  static void SetBirthDate(std::string_view date) {
    bbsdata::WriteString(User(), bbsdata::kUserRecordSize, bbsdata::user_offset::kBirthDate, date);
  }
  static void SetLevelS(std::uint8_t level) { SetByte(bbsdata::user_offset::kLevelS, level); }
  static void SetSex(char sex) {
    SetByte(bbsdata::user_offset::kSex, static_cast<std::uint8_t>(sex));
  }
  static void SetLevelRatio(std::uint8_t level, std::int16_t ratio) {
    bbsdata::WriteU16(bbsdata::SystemRecord.data(), bbsdata::system_offset::kLevelRatio + 2 * level,
                      static_cast<std::uint16_t>(ratio));
  }
  static void SetDataDir(std::string_view dir) {
    bbsdata::WriteString(bbsdata::SystemRecord.data(), bbsdata::kSystemRecordSize,
                         bbsdata::system_offset::kDataDir, dir);
  }

  // Writes CONFRENC.DAT and starts a new run, which reads it afresh.
  void WriteConferences(const std::map<char, std::string>& entries) {
    host.files.AddFile(kConferencePath, ConferenceRecord(entries));
    ForgetConferenceRecord();
  }

  void SetToday(int year, int month, int day) { host.clock.today = {year, month, day}; }
  void SetTime(int hour, int minute) { host.clock.now = {hour, minute}; }

  fakes::FakeHost host;
};

}  // namespace acs
