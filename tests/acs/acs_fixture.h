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
#include "support/run_state.h"
#include "support/test_board.h"

namespace acs {

using testboard::Quoted;
using testboard::RawLine;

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
  AcsFixture() { FreshState(); }
  ~AcsFixture() override { FreshState(); }
  static void FreshState() { testsupport::FreshConditionState(); }

  // The current user and the system record, made by the board writer from
  // the fields set so far (support/test_board.h).
  void SetByte(std::size_t offset, std::uint8_t value) { SetUser(RawLine(offset, {value})); }
  void SetU16(std::size_t offset, std::uint16_t value) {
    SetUser(
        RawLine(offset, {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}));
  }
  void SetS16(std::size_t offset, std::int16_t value) {
    SetU16(offset, static_cast<std::uint16_t>(value));
  }
  void SetS32(std::size_t offset, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    SetUser(RawLine(
        offset, {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                 static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)}));
  }
  void SetBirthDate(std::string_view date) { SetUser("BirthDate = " + Quoted(date, 255)); }
  void SetLevelS(std::uint8_t level) { SetUser("LevelS = " + std::to_string(level)); }
  void SetSex(char sex) { SetByte(bbsdata::user_offset::kSex, static_cast<std::uint8_t>(sex)); }
  // Every field back to zero.
  void ClearUser() {
    user_.Clear();
    bbsdata::Board().CurrentUser = boardwriter::UserRecordOf(user_.Board(), 0);
  }
  void SetLevelRatio(std::uint8_t level, std::int16_t ratio) {
    SetSystem("LevelRatio[" + std::to_string(level) + "] = " + std::to_string(ratio));
  }
  void SetDataDir(std::string_view dir) { SetSystem("DataDir = " + Quoted(dir, 255)); }

  // Calls visit for each user of a grid that tells the byte tests S, F (L,
  // Z) and G apart: levels 0-255, flags L and Z each set or not, either sex.
  template <class Visit>
  void ForEachGridUser(Visit visit) {
    for (std::uint8_t level : {0, 4, 5, 9, 10, 19, 20, 99, 100, 255}) {
      for (int flags = 0; flags < 4; ++flags) {
        for (char sex : {'M', 'F'}) {
          ClearUser();
          SetLevelS(level);
          SetByte(bbsdata::user_offset::kLetterFlags + 1, (flags & 1) != 0 ? 0x10 : 0);  // L
          SetByte(bbsdata::user_offset::kLetterFlags + 3, (flags & 2) != 0 ? 0x04 : 0);  // Z
          SetSex(sex);
          visit(Subject{bbsdata::Board().CurrentUser, 0}, std::to_string(level) +
                                                              (flags & 1 ? " L" : "") +
                                                              (flags & 2 ? " Z" : "") + " " + sex);
        }
      }
    }
  }

  // Writes CONFRENC.DAT and starts a new run, which reads it afresh.
  void WriteConferences(const std::map<char, std::string>& entries) {
    host.files.AddFile(kConferencePath, ConferenceRecord(entries));
    testsupport::ForgetConferenceRecord();
  }

  void SetToday(int year, int month, int day) { host.clock.today = {year, month, day}; }
  void SetTime(int hour, int minute) { host.clock.now = {hour, minute}; }

  fakes::FakeHost host;

 private:
  void SetUser(std::string line) {
    user_.Add(std::move(line));
    bbsdata::Board().CurrentUser = boardwriter::UserRecordOf(user_.Board(), 0);
  }
  void SetSystem(std::string line) {
    system_.Add(std::move(line));
    bbsdata::Board().SystemRecord = boardwriter::SystemRecordOf(system_.Board());
  }

  testboard::RecordDescription user_{"user"};
  testboard::RecordDescription system_{"system"};
};

}  // namespace acs
